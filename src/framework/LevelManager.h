#pragma once
// The level progression: which level the player has reached, which scene comes
// after a finished level (honouring the remote level switches and the loop
// start), reloads, and the restore of the saved level at every scene load. The
// counters are application statics: they outlive scenes.
//
// Scene fields: none.
#include "framework/ManagerBase.h"
#include "platform/AppStatic.h"
#include "platform/Delegate.h"
#include "platform/Routine.h"

enum class LevelState { INIT = 0, STARTED = 1, WON = 2, LOST = 3 };

class LevelConfigRemoteData;

class LevelManager final : public ManagerBase<LevelManager, LevelState> {
  public:
    // Level transitions since the application started.
    static inline engine::AppStatic<int> infiniteLoopLevelCount{1};
    // The player's 1-based level number; restored from "levelCount" at every
    // scene load.
    static inline engine::AppStatic<int> levelCount{1};
    // The scene index last chosen or restored.
    static inline engine::AppStatic<int> nextSceneToLoad{1};
    // Raised on every LoadNextScene, before the scene load is requested.
    static inline engine::AppStatic<engine::Delegate<void()>> onLoadNextLevel;

    // Finishes the current level and loads the next level scene.
    static void LoadNextScene();
    void LoadNextSceneAfterSeconds(float sec);
    // Loads the active scene again; the level number stays.
    static void ReloadScene();
    void m_ReloadScene() { ReloadScene(); }
    void Reset() { SetState(LevelState::INIT); }

    // The scene LoadNextScene loads after `activeIndex` in a build of
    // `sceneCount` scenes, or -1 when no scene qualifies. `config` is the remote
    // level record, null when absent.
    static int ChooseNextScene(int activeIndex, int sceneCount, const LevelConfigRemoteData* config);

  protected:
    void Awake() override { SetState(LevelState::INIT); }
    void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode) override;

  private:
    engine::Routine LoadNextSceneAfter(float sec);
};

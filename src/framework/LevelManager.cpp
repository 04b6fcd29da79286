#include "framework/LevelManager.h"

#include <fmt/format.h>

#include <limits>

#include "ads/Tracker.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/RareCharacterOffer.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "save/SaveKeys.h"

namespace {

// One more, stopping at the top of int: a saved or remote number at its top stays there.
int SaturatedIncrement(int value) { return value < std::numeric_limits<int>::max() ? value + 1 : value; }

// The loop start after the last scene: the remote loop level + 1, or 16. A
// negative loop level (-1 is the record's "no loop level") falls back as 0
// does; taken literally it would loop into the start scene.
int LoopStart(const LevelConfigRemoteData* config) {
    // A loop level at the top of the integers starts past every build rather than wrap below zero.
    if (config && config->levelToLoopFrom > 0) return SaturatedIncrement(config->levelToLoopFrom);
    return 16;
}

int ScanLoop(int start, int sceneCount, const LevelConfigRemoteData* config) {
    for (int i = start; i <= sceneCount - 1; ++i)
        if (!config || config->CheckIsLevelEnabled(i)) return i;
    return -1;
}

}  // namespace

int LevelManager::ChooseNextScene(int activeIndex, int sceneCount, const LevelConfigRemoteData* config) {
    const int next = activeIndex + 1;
    if (next < sceneCount) {
        // Moving forward, scene i is governed by switch i - 1.
        if (!config || config->CheckIsLevelEnabled(next - 1)) return next;
        for (int i = next; i < sceneCount - 1; ++i)
            if (config->CheckIsLevelEnabled(i - 1)) return i;
        // The forward scan ran out before the last scene: continue as after the
        // last scene.
    }
    // After the last scene, scene i is governed by switch i.
    return ScanLoop(LoopStart(config), sceneCount, config);
}

void LevelManager::LoadNextScene() {
    Tracker::I().AdjustLevelEvent(levelCount.get());

    Spawner::I().ResetActiveObjects();
    BodyManager::I().ClearBodies();
    if (auto* offer = UIManager::I().RareCharacterOffer.get()) offer->SavePercentageProgress();

    levelCount = SaturatedIncrement(levelCount.get());

    const int sceneCount = engine::SceneManager::sceneCountInBuildSettings();
    const int activeIndex = engine::SceneManager::GetActiveScene().buildIndex;
    nextSceneToLoad = activeIndex + 1;
    if (nextSceneToLoad.get() >= sceneCount)
        nextSceneToLoad = LoopStart(RemoteConfigData::I().levelConfig ? &*RemoteConfigData::I().levelConfig : nullptr);

    const auto& config = RemoteConfigData::I().levelConfig;
    int chosen = ChooseNextScene(activeIndex, sceneCount, config ? &*config : nullptr);
    if (chosen < 0) {
        // No enabled scene anywhere in the loop: play the finished scene again
        // rather than leave the player on a screen with no way on.
        engine::Debug::LogWarning(
            fmt::format("No enabled level scene follows scene {} in a build of {} "
                        "scenes; loading it again",
                        activeIndex, sceneCount));
        chosen = activeIndex;
    }
    // The level number and its scene are saved together: a kill between two separate saves would
    // replay the level just won under the next number.
    Save::Changes()
        .Set(Save::Keys::levelCount, levelCount.get())
        .Set(Save::Keys::sceneToLoadAtStartUp, chosen)
        .Commit();

    infiniteLoopLevelCount = SaturatedIncrement(infiniteLoopLevelCount.get());
    Save::Store(Save::Keys::infiniteLoopLevelCount, infiniteLoopLevelCount.get());

    if (onLoadNextLevel->HasListeners()) onLoadNextLevel->Invoke();

    engine::SceneManager::LoadScene(chosen);
}

void LevelManager::LoadNextSceneAfterSeconds(float sec) { StartCoroutine(LoadNextSceneAfter(sec)); }

engine::Routine LevelManager::LoadNextSceneAfter(float sec) {
    co_await engine::WaitForSeconds{sec};
    LoadNextScene();
}

void LevelManager::ReloadScene() { engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex); }

void LevelManager::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode) {
    ManagerBase::OnSceneLoaded(scene, mode);
    levelCount = Save::Load(Save::Keys::levelCount);
    nextSceneToLoad = Save::Load(Save::Keys::sceneToLoadOnSceneLoad);
    engine::Analytics::Current().LevelStarted(levelCount.get());
    CrowdController::I().ResetBoosts();
    ObjectShowOnUI::I().ClearCollectedObjectDatas();
    SetState(LevelState::INIT);
}

#include "framework/StartScene.h"

#include <fmt/format.h>

#include "framework/LevelHandler.h"
#include "framework/LevelTracker.h"
#include "platform/Debug.h"
#include "save/SaveKeys.h"

void StartScene::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void StartScene::OnEnable() {
    engine::SceneManager::sceneLoaded().Add(this, [this](engine::Scene s, engine::LoadSceneMode) { OnSceneLoaded(s); });
}

void StartScene::OnDisable() { engine::SceneManager::sceneLoaded().Remove(this); }

void StartScene::Start() {
    if (skipSceneOnStart) Skip();
}

void StartScene::Update() {
    if (skipSceneNow) Skip();
}

void StartScene::Skip() const {
    if (skipToSceneNumber <= 0) {
        engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex + 1);
        return;
    }
    engine::Debug::Log(fmt::format("Skipping to scene number {}", skipToSceneNumber));
    engine::SceneManager::LoadScene(skipToSceneNumber);
}

void StartScene::OnSceneLoaded(engine::Scene scene) {
    // A template is never part of a scene, so each level scene gets a fresh
    // tracker that dies with it.
    if (scene.buildIndex != 0 && levelTracker) engine::Instantiate(levelTracker);
}

void LevelHandler::Awake() {
    int scene = Save::Load(Save::Keys::sceneToLoadAtStartUp);
    // A save from a longer build (or edited by hand) may name a scene this build lacks; staying in the
    // hand-over scene would leave the player on an empty screen for good.
    const int count = engine::SceneManager::sceneCountInBuildSettings();
    if (scene < 2 || scene >= count) {
        engine::Debug::LogWarning(
            fmt::format("Saved scene {} is not a level scene of this build (levels are 2 to {}); loading scene 2",
                        scene, count - 1));
        scene = 2;
    }
    engine::SceneManager::LoadScene(scene);
}

void LevelTracker::Start() { engine::Debug::Log("tracker start"); }

void LevelTracker::OnDestroy() { engine::Debug::Log("tracker finish"); }

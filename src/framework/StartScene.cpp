#include "framework/StartScene.h"

#include <fmt/format.h>

#include "framework/LevelHandler.h"
#include "framework/LevelTracker.h"
#include "platform/Debug.h"
#include "save/SaveKeys.h"

void StartScene::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void StartScene::OnEnable() {
    engine::SceneManager::sceneLoaded().Add(
        this, [this](engine::Scene s, engine::LoadSceneMode) { OnSceneLoaded(s); });
}

void StartScene::OnDisable() {
    engine::SceneManager::sceneLoaded().Remove(this);
}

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
    engine::SceneManager::LoadScene(Save::Load(Save::Keys::sceneToLoadAtStartUp));
}

void LevelTracker::Start() {
    engine::Debug::Log("tracker start");
}

void LevelTracker::OnDestroy() {
    engine::Debug::Log("tracker finish");
}

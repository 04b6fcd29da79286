#include "content/SceneAssembly.h"

#include "config/AdRemoteConfig.h"
#include "content/LevelBuilder.h"
#include "content/Prefabs.h"
#include "framework/LevelHandler.h"
#include "framework/StartScene.h"
#include "platform/Engine.h"

namespace content {

void BuildStartScene(int skipToSceneNumber) {
    engine::GameObject& go = engine::CreateGameObject("StartScene");
    auto& start = go.AddComponent<StartScene>();
    start.skipToSceneNumber = skipToSceneNumber;
    start.levelTracker = Prefabs::LevelTracker();

    // The advert manager's first frame reads the pacing values, so the start scene carries their holder
    // too (each level scene has its own for the later reads).
    engine::CreateGameObject("AdRemoteConfig").AddComponent<AdRemoteConfig>();
    BuildAppWideObjects();
}

void BuildHandOverScene() { engine::CreateGameObject("LevelHandler").AddComponent<LevelHandler>(); }

}  // namespace content

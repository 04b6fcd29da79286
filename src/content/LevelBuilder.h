#pragma once
// The one place a level scene is put together: the game, the tests and the benchmarks all build their
// level scenes here, from a level file's values, with options where a test needs less. docs/engine.md
// says where a new component or panel goes.
#include <string>
#include <vector>

#include "content/LevelFile.h"
#include "platform/Object.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace Save {
class SaveManager;
}
namespace Tarnwick::RunnerTemplate {
class MovementController;
}
class BodyManager;
class CameraTransition;
class CrowdController;
class GameControl;
class LevelEndController;
class LevelEndEnemyManager;
class LevelManager;
class LookatForYearCanvas;
class RemoteConfigData;
class Score;
class ShopManager;
class Spawner;
class TarnwickPoolManager;
class UIManager;
class UpgradeManager;
class YearManager;

namespace content {

struct LevelOptions {
    // Also the objects the start scene keeps for the whole run (the advert manager), for a level scene
    // loaded without one before it.
    bool appWide = false;
    // The named pools of the pool manager.
    std::vector<std::string> pools{"projectiles", "effects", "characters"};
};

// Handles to the parts of a built level scene that callers reach for (tests, benchmarks, samples).
struct LevelParts {
    engine::Ref<Save::SaveManager> save;
    engine::Ref<UpgradeManager> upgrades;
    engine::Ref<YearManager> years;
    engine::Ref<RemoteConfigData> remote;
    engine::Ref<LevelManager> levels;
    engine::Ref<GameControl> control;
    engine::Ref<TarnwickPoolManager> pools;
    engine::Ref<engine::GameObject> roadFollow;
    engine::Ref<Tarnwick::RunnerTemplate::MovementController> runner;
    engine::Ref<Spawner> spawner;
    engine::Ref<CrowdController> crowd;
    engine::Ref<LookatForYearCanvas> yearCanvas;
    engine::Ref<BodyManager> roster;
    engine::Ref<LevelEndController> levelEndSpots;
    engine::Ref<LevelEndEnemyManager> formation;
    engine::Ref<CameraTransition> cameras;
    engine::Ref<UIManager> ui;
    engine::Ref<Score> score;
    engine::Ref<ShopManager> shop;
};

// Fills the scene being loaded with `level`'s objects, in the order their creation hooks need.
LevelParts BuildLevelScene(const LevelData& level, const LevelOptions& options = {});

// The objects that live for the whole run of the application, which the start scene makes.
void BuildAppWideObjects();

}  // namespace content

// A level's run: 60 simulated seconds of the crowd running down a road with two corners, through
// gates, with the crowd grown to N members early on (steering, road-edge rules, the pull to the centre,
// settling, member physics and triggers, the bodies' routines). Reported: wall time per simulated second.
#include <benchmark/benchmark.h>

#include <memory>

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "combat/LevelEndController.h"
#include "combat/LevelEndEnemyManager.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/RoadBuilder.h"
#include "crowd/RoadFollow.h"
#include "crowd/Spawner.h"
#include "crowd/StickMan.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/BodyManager.h"
#include "evolution/CharacterBody.h"
#include "evolution/Gate.h"
#include "evolution/YearManager.h"
#include "framework/CameraTransition.h"
#include "framework/GameControl.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "presentation/SoundManager.h"
#include "save/SaveManager.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 8;

engine::TemplateRef StickManTemplate() {
    return engine::MakeTemplate("StickMan", [](engine::GameObject& root) {
        root.tag = "Character";
        auto& capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        root.AddComponent<engine::Rigidbody>();
        root.AddComponent<StickMan>();
        root.AddComponent<CharacterBody>();
    });
}

void PlaceGate(const RoadLayout& road, float distance, Gate::GateType type, int op, int value) {
    const RoadPoint p = road.At(distance);
    engine::GameObject& go = engine::CreateGameObject("Gate");
    go.transform().SetPosition(p.position);
    go.transform().SetRotation(engine::Quaternion::Euler(0, p.yaw, 0));
    Gate& g = go.AddComponent<Gate>();
    g.currentGateType = type;
    g.mathOperation = static_cast<Gate::MathOperation>(op);
    g.yearOperation = static_cast<Gate::YearOperation>(op);
    g.currentTimeGateType = Gate::TimeGateType::Year;
    g.value = value;
    engine::GameObject& t = engine::CreateGameObject("GateTrigger");
    t.transform().SetParent(&go.transform(), false);
    auto& box = t.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {10, 3, 0.5f};
}

// The level: managers, a 560-unit road with two corners, gates, and the crowd; `members` is reached
// through an Add gate 2 s into the run.
void BuildLevel(int members) {
    engine::CreateGameObject("SaveManager").AddComponent<Save::SaveManager>();
    engine::CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
    engine::CreateGameObject("UpgradeManager").AddComponent<UpgradeManager>();
    engine::CreateGameObject("YearManager").AddComponent<YearManager>().year = 100;
    engine::CreateGameObject("BodyManager").AddComponent<BodyManager>();
    engine::CreateGameObject("UIManager").AddComponent<UIManager>();
    engine::CreateGameObject("Showcase").AddComponent<ObjectShowOnUI>();
    engine::CreateGameObject("Tracker").AddComponent<Tracker>();
    engine::CreateGameObject("AdManager").AddComponent<AdManager>();
    engine::CreateGameObject("SoundManager").AddComponent<SoundManager>();
    engine::CreateGameObject("CameraRig").AddComponent<CameraTransition>();
    auto& pools = engine::CreateGameObject("PoolManager").AddComponent<TarnwickPoolManager>();
    pools.pools.emplace_back();
    pools.pools.back().name = "characters";
    engine::CreateGameObject("LevelEndController").AddComponent<LevelEndController>();
    engine::CreateGameObject("LevelEndEnemyManager").AddComponent<LevelEndEnemyManager>();

    RoadPlan plan;
    plan.forwardSpeed = kSpeed;
    plan.pieces = {RoadPiece::Straight(200), RoadPiece::Corner(MovementController::Direction::Right),
                   RoadPiece::Straight(150), RoadPiece::Corner(MovementController::Direction::Left),
                   RoadPiece::Straight(200)};
    const RoadLayout road = BuildRoad(plan);
    PlaceGate(road, 16, Gate::GateType::Math, 0, members - 1);  // Add
    for (float d = 60; d < 460; d += 40) {
        PlaceGate(road, d, Gate::GateType::Time, 0, 25);      // years up
        PlaceGate(road, d + 20, Gate::GateType::Math, 0, 1);  // one more member each time
    }

    engine::GameObject& follower = engine::CreateGameObject("RoadFollow");
    auto& followBox = follower.AddComponent<engine::BoxCollider>();
    followBox.isTrigger = true;
    follower.AddComponent<RoadFollow>();

    engine::GameObject& centre = engine::CreateGameObject("Player");
    auto& box = centre.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {1, 2, 1};
    centre.AddComponent<MovementController>().forwardSpeed = kSpeed;
    Spawner& spawner = centre.AddComponent<Spawner>();
    spawner.stickmanTemplate = StickManTemplate();
    spawner.roadFollow = &follower;
    centre.AddComponent<CrowdController>();
    engine::CreateGameObject("GameControl").AddComponent<GameControl>();
}

void BM_CrowdRun(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    int reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e;
        BuildLevel(members);
        e.Step(kFrame);
        GameControl::I().BeforeStartButton();
        engine::Input& input = engine::Input::Current();
        input.FingerDown(0, {540, 900});
        state.ResumeTiming();
        for (int frame = 0; frame < 60 * 60; ++frame) {
            // A finger sweeping left and right across the screen.
            const float phase = static_cast<float>(frame % 240) / 240.0f;
            input.FingerMove(0, {540 + 300 * (phase < 0.5f ? phase : 1 - phase) - 75, 900});
            e.Step(kFrame);
        }
        state.PauseTiming();
        reached = Spawner::I().GetCount();
        state.ResumeTiming();
    }
    state.counters["members"] = reached;
    state.counters["per_sim_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdRun)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// A small level for the crowd tests: the managers the crowd reaches, the crowd centre (runner, spawner
// and gate handling on one object with its trigger box), a road follower, the level-end spots, the
// formation manager, the cameras, and helpers that place gates and marks on the road ahead.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "combat/EnemyBase.h"
#include "combat/LevelEndController.h"
#include "combat/LevelEndEnemyManager.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/RoadFollow.h"
#include "crowd/RotationTrigger.h"
#include "crowd/Spawner.h"
#include "crowd/StickMan.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/BodyManager.h"
#include "evolution/CharacterBody.h"
#include "evolution/Gate.h"
#include "evolution/UpgradeGate.h"
#include "evolution/YearManager.h"
#include "framework/CameraTransition.h"
#include "framework/GameControl.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/UpgradeManager.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "presentation/SoundManager.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"

namespace crowdtest {

inline constexpr float kFrame = 1.0f / 60;

inline engine::TemplateRef StickManTemplate() {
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

struct Options {
    int members = 1;   // through the saved count upgrade level
    float speed = 10;  // the runner's forward speed
    int year = 100;
    bool startRun = true;  // tap to start after the first frame
    bool charactersPool = true;
};

struct CrowdScene {
    engine::Engine engine;
    YearManager* years = nullptr;
    BodyManager* roster = nullptr;
    GameControl* gc = nullptr;
    UpgradeManager* upgrades = nullptr;
    RemoteConfigData* remote = nullptr;
    Save::SaveManager* save = nullptr;
    LevelEndController* levelEnd = nullptr;
    LevelEndEnemyManager* formation = nullptr;
    engine::VirtualCamera* levelEndCam = nullptr;
    MovementController* runner = nullptr;
    Spawner* spawner = nullptr;
    CrowdController* crowd = nullptr;
    engine::GameObject* follower = nullptr;
    engine::GameObject* calendar = nullptr;

    explicit CrowdScene(Options o = {}) { Build(o); }

    void Build(const Options& o) {
        engine::Debug::ClearCaptured();
        Save::Store(Save::Keys::countUpgradeLevel, o.members - 1);
        save = &engine.CreateGameObject("SaveManager").AddComponent<Save::SaveManager>();
        remote = &engine.CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
        upgrades = &engine.CreateGameObject("UpgradeManager").AddComponent<UpgradeManager>();
        years = &engine.CreateGameObject("YearManager").AddComponent<YearManager>();
        years->year = o.year;
        roster = &engine.CreateGameObject("BodyManager").AddComponent<BodyManager>();
        engine.CreateGameObject("UIManager").AddComponent<UIManager>();
        engine.CreateGameObject("Showcase").AddComponent<ObjectShowOnUI>();
        engine.CreateGameObject("Tracker").AddComponent<Tracker>();
        engine.CreateGameObject("AdManager").AddComponent<AdManager>();
        engine.CreateGameObject("SoundManager").AddComponent<SoundManager>();

        auto vcam = [this](const char* id) -> engine::VirtualCamera& {
            auto& cam = engine.CreateGameObject(id).AddComponent<engine::VirtualCamera>();
            cam.id = id;
            return cam;
        };
        engine::VirtualCamera& mainCam = vcam("MainCam");
        levelEndCam = &vcam("LevelEndCam");
        auto& cams = engine.CreateGameObject("CameraRig").AddComponent<CameraTransition>();
        cams.cameras = {TarnwickCamera{&mainCam, "MainCam"}, TarnwickCamera{levelEndCam, "LevelEndCam"}};

        auto& poolManager = engine.CreateGameObject("PoolManager").AddComponent<TarnwickPoolManager>();
        if (o.charactersPool) {
            Pool characters;
            characters.name = "characters";
            poolManager.pools.push_back(std::move(characters));
        }
        levelEnd = &engine.CreateGameObject("LevelEndController").AddComponent<LevelEndController>();
        formation = &engine.CreateGameObject("LevelEndEnemyManager").AddComponent<LevelEndEnemyManager>();

        follower = &engine.CreateGameObject("RoadFollow");
        auto& followBox = follower->AddComponent<engine::BoxCollider>();
        followBox.isTrigger = true;
        follower->AddComponent<RoadFollow>();

        engine::GameObject& centre = engine.CreateGameObject("Player");
        auto& box = centre.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 2, 1};
        runner = &centre.AddComponent<MovementController>();
        runner->forwardSpeed = o.speed;
        spawner = &centre.AddComponent<Spawner>();
        spawner->stickmanTemplate = StickManTemplate();
        spawner->roadFollow = follower;
        crowd = &centre.AddComponent<CrowdController>();
        calendar = &engine.CreateGameObject("Calendar");
        calendar->transform().SetParent(&centre.transform(), false);
        crowd->calendar = &calendar->AddComponent<engine::Canvas>();

        gc = &engine.CreateGameObject("GameControl").AddComponent<GameControl>();
        engine.Step(kFrame);  // first frame: the spawner adds its members
        if (o.startRun) gc->BeforeStartButton();
    }

    int Count() const { return spawner->GetCount(); }
    void Run(float seconds) { engine.RunSeconds(seconds); }

    // A trigger across the road `z` units ahead of the start, `width` wide.
    engine::GameObject& Trigger(const char* name, float z, float width = 4, float x = 0) {
        engine::GameObject& go = engine.CreateGameObject(name);
        go.transform().SetPosition({x, 0, z});
        auto& c = go.AddComponent<engine::BoxCollider>();
        c.isTrigger = true;
        c.size = {width, 3, 0.5f};
        return go;
    }
    // A gate whose trigger is a child of the gate's object, as the crowd expects.
    Gate& MathGate(float z, Gate::MathOperation op, int value, float x = 0) {
        Gate& g = GateAt(z, x);
        g.currentGateType = Gate::GateType::Math;
        g.mathOperation = op;
        g.value = value;
        return g;
    }
    Gate& TimeGate(float z, Gate::TimeGateType unit, int value) {
        Gate& g = GateAt(z, 0);
        g.currentGateType = Gate::GateType::Time;
        g.currentTimeGateType = unit;
        g.value = value;
        return g;
    }
    Gate& GateAt(float z, float x) {
        engine::GameObject& go = engine.CreateGameObject("Gate");
        go.transform().SetPosition({x, 0, z});
        Gate& g = go.AddComponent<Gate>();
        engine::GameObject& t = Trigger("GateTrigger", z, 4, x);
        t.transform().SetParent(&go.transform());
        return g;
    }
    std::vector<engine::GameObject*> Members() const {
        std::vector<engine::GameObject*> out;
        for (const auto& m : spawner->activeObjects) out.push_back(m.get());
        return out;
    }
};

}  // namespace crowdtest

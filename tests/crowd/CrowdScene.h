#pragma once
// The game's level scene for the crowd tests, built by the level builder on open ground (no road), with
// helpers that place gates and marks ahead of the start.
#include <gtest/gtest.h>

#include <functional>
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
#include "framework/LookatForYearCanvas.h"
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
#include "support/TestLevel.h"

namespace crowdtest {

inline constexpr float kFrame = 1.0f / 60;

struct Options {
    int members = 1;   // through the saved count upgrade level
    float speed = 10;  // the runner's forward speed
    int year = 100;
    bool startRun = true;  // tap to start after the first frame
    bool charactersPool = true;
    // Run before the level is built (saved values its managers read), and once it is built, before
    // its first frame (scene values the members read when they are made).
    std::function<void(struct CrowdScene&)> beforeManagers;
    std::function<void(struct CrowdScene&)> beforeFirstFrame;
};

struct CrowdScene {
    engine::Engine engine;
    content::LevelParts parts;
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
        if (o.beforeManagers) o.beforeManagers(*this);
        content::LevelData level;
        level.forwardSpeed = o.speed;
        level.startingYear = o.year;
        content::LevelOptions options;
        if (!o.charactersPool) options.pools = {"projectiles", "effects"};
        testsupport::SetLevelBuild(engine, 1, level, parts, options);
        engine.LoadSceneImmediate(1);
        save = parts.save.get();
        remote = parts.remote.get();
        upgrades = parts.upgrades.get();
        years = parts.years.get();
        roster = parts.roster.get();
        levelEnd = parts.levelEndSpots.get();
        formation = parts.formation.get();
        levelEndCam = testsupport::RigCamera(parts, "LevelEndCam");
        follower = parts.roadFollow.get();
        runner = parts.runner.get();
        spawner = parts.spawner.get();
        crowd = parts.crowd.get();
        calendar = &parts.yearCanvas->gameObject();
        gc = parts.control.get();
        if (o.beforeFirstFrame) o.beforeFirstFrame(*this);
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

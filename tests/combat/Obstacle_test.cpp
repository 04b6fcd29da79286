// Traps, their buttons and barrels on a real level's road.
#include <gtest/gtest.h>

#include <string>

#include "combat/EnemyBase.h"
#include "combat/Obstacle.h"
#include "combat/Projectile.h"
#include "content/LevelFile.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "presentation/SoundManager.h"
#include "support/TestLevel.h"

namespace {

using Tarnwick::RunnerTemplate::MovementController;

// Runs traps, buttons and barrels inside a whole engine, so that contacts come from simulated
// movement and physics rather than from calls on the obstacles. Each test describes its obstacles
// as JSON, the fixture builds a one-road level from them, and stepping time carries the crowd
// along once the run has started. The fixture also counts the button and barrel sounds, which
// shows how often something went off. Loading has to come first, because the other helpers read
// the parts that the level build fills.
class TestEnemy : public EnemyBase {};

struct Road : ::testing::Test {
    engine::Engine app;
    content::LevelParts parts;
    int buttonSounds = 0, blasts = 0;

    // `members` is spliced in after the road as bare JSON members, without outer braces. It must
    // not be empty, or the comma before it would leave invalid JSON. The sound counters attach
    // after the first frame, so they count only what happens from then on.
    void Load(const std::string& members) {
        const std::string text = R"({"forwardSpeed": 8, "road": {"pieces": [{"straight": 200}]}, )" + members + "}";
        testsupport::SetLevelBuild(app, 1, content::ParseLevel(text, "test.json"), parts);
        app.LoadSceneImmediate(1);
        app.Step(1.0f / 60);
        SoundManager::onObstacleButton->Add(this, [this] { ++buttonSounds; });
        SoundManager::onBarrelExplosion->Add(this, [this] { ++blasts; });
    }
    void TearDown() override {
        // The callbacks capture this fixture and the sound events are static, so a callback left
        // behind could be called after the fixture is gone.
        SoundManager::onObstacleButton->RemoveAll(this);
        SoundManager::onBarrelExplosion->RemoveAll(this);
    }
    void Start() { parts.control->BeforeStartButton(); }
    float Speed() const { return parts.runner->forwardSpeed; }
    template <typename T>
    T* Find(const char* name) {
        // Null means that either the object or the component on it is absent.
        engine::GameObject* go = app.Find(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Runs until the crowd centre passes `z`.
    void RunTo(float z) {
        // The cap of 6000 frames is 100 seconds of game time. A crowd that never gets to `z` ends
        // the loop quietly, and the checks after the call then fail instead of the test hanging.
        for (int i = 0; i < 6000 && parts.crowd->transform().position().z < z; ++i) app.Step(1.0f / 60);
    }
};

TEST_F(Road, APressedButtonSlowsTheRunnerAndReachingTheTrapRestoresTheLevelsOwnSpeed) {
    Load(R"("traps": [{"type": "spike", "at": 40, "side": "right", "button": {"at": 20}}])");
    Obstacle* trap = Find<Obstacle>("SpikeTrap");
    ASSERT_NE(trap, nullptr);
    EXPECT_FALSE(trap->obstacleCollider->enabled()) << "the deadly part is off until sprung";
    Start();
    RunTo(21);
    EXPECT_TRUE(trap->isActivated);
    EXPECT_EQ(Speed(), 5.0f);
    EXPECT_TRUE(trap->obstacleCollider->enabled());
    EXPECT_EQ(buttonSounds, 1);
    // At speed 5 half a second carries the crowd about 2.5 further, to roughly 23.5. That is well
    // short of the trap at 40, so the spikes are seen raised before they are withdrawn.
    app.RunSeconds(0.5f);
    EXPECT_NEAR(trap->spikes[0]->GetChild(0).localPosition.z, 0.35f, 1e-4f) << "the spikes are up";
    RunTo(40.5f);
    EXPECT_TRUE(trap->isDeactivated);
    // 8, the level's speed its rows and corners are laid for; not a fixed 10.
    EXPECT_EQ(Speed(), 8.0f);
    app.RunSeconds(0.5f);
    EXPECT_NEAR(trap->spikes[0]->GetChild(0).localPosition.z, -1.0f, 1e-4f) << "withdrawn";
    EXPECT_TRUE(trap->obstacleCollider->enabled()) << "the deadly part stays on";
}

TEST_F(Road, ATrapNeverSprungLeavesTheSpeedAndAButtonPressedTwiceDoesNothingMore) {
    Load(R"("traps": [{"type": "dropFall", "at": 40, "side": "left", "button": {"at": 20, "side": "left"}},
                       {"type": "spike", "at": 80, "side": "left", "button": {"at": 60, "side": "left",
                        "colour": "green"}}])");
    // Both traps have a button of this name. The checks below rely on getting the first trap's,
    // which names no colour and so shows red, while the second asks for green.
    ObstacleButton* button = Find<ObstacleButton>("TrapButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->redButton->activeSelf());
    EXPECT_FALSE(button->greenButton->activeSelf());
    Start();
    parts.runner->forwardSpeed = 8;
    RunTo(45);  // down the middle: the left-hand button is missed
    Obstacle* trap = Find<Obstacle>("DropFallTrap");
    EXPECT_FALSE(trap->isActivated);
    EXPECT_TRUE(trap->isDeactivated) << "reached all the same: the trap's line runs across the road";
    EXPECT_EQ(Speed(), 8.0f);
    // A body on the button twice: one spring, one push, one sound.
    engine::GameObject& member = *parts.spawner->activeObjects[0];
    auto& collider = *member.GetComponent<engine::Collider>();
    // The contact is delivered by hand because the crowd has already passed the button. The trap
    // has been reached by now too, yet a late press still springs it and slows the runner.
    app.DeliverTriggerEnter(button->gameObject(), collider);
    app.DeliverTriggerEnter(button->gameObject(), collider);
    EXPECT_EQ(buttonSounds, 1);
    EXPECT_TRUE(trap->isActivated);
    EXPECT_EQ(Speed(), 5.0f);
}

TEST_F(Road, AShotSetsABarrelOffOnlyWithTheCrowdWithinThirty) {
    Load(R"("barrels": [{"at": 31}, {"at": 60}])");
    // Places a small trigger box with a projectile at the given point, and removes it again so
    // that it cannot touch anything in later steps.
    auto shoot = [&](engine::Vector3 at) {
        engine::GameObject& shot = app.CreateGameObject("Shot");
        shot.transform().SetPosition(at);
        shot.AddComponent<Projectile>();
        auto& box = shot.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.2f, 0.2f, 0.2f};
        box.center = {0, 0.6f, 0};
        app.RunFrames(2);  // at least one physics step
        engine::Destroy(shot);
    };
    shoot({0, 0, 31});  // the crowd stands at 0: 31 away
    // The wait gives a delayed blast time to show before the count is checked.
    app.RunSeconds(0.2f);
    EXPECT_EQ(blasts, 0);
    // An enemy standing by the second barrel, and the crowd moved to 30 from it.
    engine::GameObject& enemyGo = app.CreateGameObject("Enemy");
    enemyGo.transform().SetPosition({3, 0, 60});
    auto& enemy = enemyGo.AddComponent<TestEnemy>();
    auto& hit = enemyGo.AddComponent<engine::BoxCollider>();
    hit.isTrigger = true;
    engine::Vector3 barrel;
    // Both barrels share the name, so the loop runs to the end and keeps the last position found.
    // The shot at 60 relies on that being the second barrel.
    for (engine::GameObject* go : app.objects())
        if (go && go->name == "Barrel") barrel = go->transform().position();
    // Only z is shifted, so the distance is exactly 30 wherever the barrel stands across the road.
    // With the refusal at 31 above, this pins the limit as inclusive.
    parts.crowd->transform().SetPosition(barrel - engine::Vector3{0, 0, 30});
    app.Step(1.0f / 60);
    EXPECT_FALSE(enemy.isDead()) << "an intact barrel kills nothing";
    shoot({0, 0, 60});
    EXPECT_EQ(blasts, 1);
    app.RunSeconds(0.05f);
    EXPECT_TRUE(enemy.isDead()) << "inside the blast of 5";
    app.RunSeconds(0.2f);
    int barrels = 0;
    // One of two barrels is left: the first, 29 away from the blast, is not set off by it.
    for (engine::GameObject* go : app.objects())
        if (go && go->name == "Barrel") ++barrels;
    EXPECT_EQ(barrels, 1) << "the exploded barrel is gone 0.1 s later";
    EXPECT_NE(app.Find("BarrelExplosion"), nullptr) << "its blast outlives it";
}

TEST_F(Road, AnEnemyWalkingIntoAnUnsprungDropFallFallsAndDies) {
    Load(R"("traps": [{"type": "dropFall", "at": 40, "side": "left", "button": {"at": 20, "side": "left"}}])");
    engine::GameObject& enemyGo = app.CreateGameObject("Enemy");
    enemyGo.transform().SetPosition({-2, 0, 38});
    auto& enemy = enemyGo.AddComponent<TestEnemy>();
    auto& hit = enemyGo.AddComponent<engine::BoxCollider>();
    hit.isTrigger = true;
    // A frame with the enemy still short of the trap, so that the move to 40 is a fresh entry into
    // it.
    app.Step(1.0f / 60);
    enemyGo.transform().SetPosition({-2, 0, 40});
    app.Step(1.0f / 60);
    // Two frames, as in the barrel test, to be sure that a physics step falls among them.
    app.Step(1.0f / 60);
    EXPECT_TRUE(enemy.isDead());
    EXPECT_TRUE(enemy.isFallingFromTrap);
    app.RunSeconds(5);
    EXPECT_LT(enemyGo.transform().position().y, -10);
    // Taken while the enemy still exists. After its destruction the plain reference may no longer
    // be used, whereas this one can be tested and turns false.
    const engine::Ref<engine::GameObject> ref(&enemyGo);
    app.RunSeconds(5);
    EXPECT_FALSE(ref) << "destroyed once the fall ends";
}

}  // namespace

// A road laid out from pieces: the road follower, turning at the built corner triggers, stays on the
// centre line of every piece, and the returned path tells where it is.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "crowd/MovementController.h"
#include "crowd/Road.h"
#include "crowd/RoadBuilder.h"
#include "crowd/RoadFollow.h"
#include "framework/GameControl.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

using engine::Vector3;
using Direction = MovementController::Direction;

// One running level with a runner and a road follower. The engine is the first member because the
// constructor body creates the objects through it. The two pointers are only for looking at the
// objects; Level never deletes them.
struct Level {
    engine::Engine engine;
    MovementController* runner = nullptr;
    engine::GameObject* follower = nullptr;

    // The speed given here must also go into the RoadPlan's forwardSpeed, which the caller sets
    // separately: the test later compares the follower's place with road.At(speed * t).
    explicit Level(float speed) {
        runner = &engine.CreateGameObject("Player").AddComponent<MovementController>();
        runner->forwardSpeed = speed;
        GameControl& gc = engine.CreateGameObject("GameControl").AddComponent<GameControl>();
        // Both flags are set before the first Step, so movement and the test's clock t start
        // together.
        gc.isLevelStarted = true;
        runner->canPlayerMove = true;
        follower = &engine.CreateGameObject("RoadFollow");
        auto& box = follower->AddComponent<engine::BoxCollider>();
        // A trigger box, since the follower meets the corner triggers by overlapping them, not by
        // being stopped.
        box.isTrigger = true;
        box.size = {1, 2, 1};
        follower->AddComponent<RoadFollow>();
    }
};

TEST(RoadBuilder, TheFollowerComesOutOfEveryCornerOnTheNextPiecesCentreLine) {
    // A frame of 1/60 s covers 0.1 units at speed 6 and 0.2 at speed 12, so a corner is noticed at
    // a different point past its trigger for each speed.
    for (float speed : {6.0f, 8.0f, 12.0f}) {
        Level level(speed);
        RoadPlan plan;
        plan.forwardSpeed = speed;
        plan.pieces = {RoadPiece::Straight(40), RoadPiece::Corner(Direction::Right), RoadPiece::Straight(50),
                       RoadPiece::Corner(Direction::Left), RoadPiece::Straight(60)};
        const RoadLayout road = BuildRoad(plan);
        ASSERT_EQ(road.roads.size(), 5u);
        ASSERT_EQ(road.cornerTriggers.size(), 2u);
        EXPECT_TRUE(road.roads[1]->isTurnRoad);
        EXPECT_FALSE(road.roads[2]->isTurnRoad);

        SCOPED_TRACE(speed);
        // Halfway along the second straight (heading +x, centre line at z = 45).
        const Vector3 second = road.roads[2]->transform().position();
        EXPECT_NEAR(second.z, 45.0f, 1e-3f);
        float t = 0;
        const float step = 1.0f / 60;
        // The limit on t ends the loop if the follower misses the corner and never gets to
        // second.x; the checks below then fail instead of the test hanging.
        while (level.follower->transform().position().x < second.x && t < 30) {
            level.engine.Step(step);
            t += step;
        }
        EXPECT_NEAR(level.follower->transform().position().z, second.z, 0.35f);
        EXPECT_NEAR(level.follower->transform().eulerAngles().y, 90.0f, 0.01f);
        // The path agrees with where the follower is after t seconds at its speed.
        const RoadPoint p = road.At(speed * t);
        EXPECT_NEAR(p.position.x, level.follower->transform().position().x, 0.5f);
        EXPECT_NEAR(p.position.z, level.follower->transform().position().z, 0.5f);
        // Right is the +x heading, the same as the 90 degrees of yaw checked on the follower.
        EXPECT_EQ(p.heading, Direction::Right);

        // And along the last straight, heading +z again, centred on the last piece.
        const Vector3 last = road.roads[4]->transform().position();
        // t runs on from the first loop, so 60 s bounds both stretches together.
        while (level.follower->transform().position().z < last.z && t < 60) {
            level.engine.Step(step);
            t += step;
        }
        EXPECT_NEAR(level.follower->transform().position().x, last.x, 0.35f);
        EXPECT_NEAR(level.follower->transform().eulerAngles().y, 0.0f, 0.01f);
        // The right and the left corner cancel out, so the road ends heading the way it began.
        EXPECT_EQ(road.At(road.length).heading, Direction::Forward);
    }
}

TEST(RoadBuilder, WarnsOfCornersCloserThanTheCrowdsCooldownAndRejectsBadPlans) {
    engine::Engine e;
    // Messages captured earlier are dropped, so the warning found below must come from this
    // BuildRoad.
    engine::Debug::ClearCaptured();
    RoadPlan plan;
    plan.forwardSpeed = 10;
    // The 5 units between the corners take half a second at speed 10. The warning counts pieces
    // from 0, so the second corner is piece 3.
    plan.pieces = {RoadPiece::Straight(20), RoadPiece::Corner(Direction::Left), RoadPiece::Straight(5),
                   RoadPiece::Corner(Direction::Right)};
    BuildRoad(plan);
    EXPECT_TRUE(engine::Debug::Contains("Road piece 3: this corner comes"));

    // The speed is still 10 here, so the corner's direction is the only thing left to refuse.
    plan.pieces = {RoadPiece::Corner(Direction::Back)};
    EXPECT_THROW(BuildRoad(plan), std::invalid_argument);
    plan.pieces = {RoadPiece::Straight(-1)};
    EXPECT_THROW(BuildRoad(plan), std::invalid_argument);
    plan.pieces = {};
    plan.forwardSpeed = 0;
    EXPECT_THROW(BuildRoad(plan), std::invalid_argument);
}

}  // namespace

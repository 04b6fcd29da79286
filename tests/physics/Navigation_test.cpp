#include "platform/Navigation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"

using namespace engine;

namespace {

struct Navigation : ::testing::Test {
    Engine engine;
    NavMeshAgent& Agent(Vector3 at, float speed) {
        GameObject& go = engine.CreateGameObject("agent");
        go.transform().SetPosition(at);
        auto& a = go.AddComponent<NavMeshAgent>();
        a.speed = speed;
        return a;
    }
    NavMesh& mesh() { return engine.GetSystem<NavMesh>(); }
};

TEST_F(Navigation, AgentWalksAtItsSpeedAndStopsAtTheStoppingDistance) {
    NavMeshAgent& a = Agent({0, 0.5f, 0}, 2);
    a.stoppingDistance = 1;
    ASSERT_TRUE(a.isOnNavMesh());              // no walkable areas registered: the whole plane is walkable
    ASSERT_TRUE(a.SetDestination({6, 0, 8}));  // 10 away
    engine.RunSeconds(2, 50);
    EXPECT_NEAR(a.remainingDistance(), 6, 0.05f);
    EXPECT_NEAR(a.transform().position().y, 0.5f, 1e-5f);  // walks on the plane, keeps its height
    // It faces the way it walks.
    EXPECT_NEAR(Vector3::Dot(a.transform().forward(), Vector3{0.6f, 0, 0.8f}), 1, 1e-3f);
    engine.RunSeconds(4, 50);
    EXPECT_NEAR(a.remainingDistance(), 1, 1e-3f);
    EXPECT_EQ(a.velocity(), Vector3::zero());
}

TEST_F(Navigation, AgentChasingAMovingTargetCatchesUp) {
    NavMeshAgent& chaser = Agent({0, 0, 0}, 10);
    GameObject& target = engine.CreateGameObject("crowd");
    target.transform().SetPosition({0, 0, 5});
    for (int step = 0; step < 100; ++step) {
        target.transform().Translate({0, 0, 0.1f}, Space::World);  // 5 units a second
        ASSERT_TRUE(chaser.SetDestination(target.transform().position()));
        engine.Step(0.02f);
    }
    EXPECT_LT(Vector3::Distance(chaser.transform().position(), target.transform().position()), 0.25f);
}

TEST_F(Navigation, WalkableAreasKeepAgentsOnTheRoad) {
    // An L-shaped road: up the z axis, then right along x.
    mesh().AddWalkableArea({-4, 0}, {4, 50});
    const int corner = mesh().AddWalkableArea({-4, 42}, {40, 50});
    NavMeshAgent& a = Agent({0, 0, 10}, 5);

    // A destination beside the road is taken to the nearest walkable point.
    ASSERT_TRUE(a.SetDestination({10, 0, 10}));
    EXPECT_EQ(a.destination(), (Vector3{4, 0, 10}));

    // Across the corner: the straight line leaves the road, so it slides along the edge instead.
    ASSERT_TRUE(a.SetDestination({30, 0, 46}));
    for (int i = 0; i < 800; ++i) {
        engine.Step(0.02f);
        ASSERT_TRUE(mesh().IsWalkable(a.transform().position())) << "step " << i;
    }
    EXPECT_NEAR(a.remainingDistance(), 0, 1e-3f);

    // Off the road an agent is not on the mesh and takes no destination.
    EXPECT_TRUE(mesh().RemoveWalkableArea(corner));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.SetDestination({0, 0, 0}));
    EXPECT_FALSE(mesh().RemoveWalkableArea(corner));
}

TEST_F(Navigation, SceneAreasAreWalkableWhileTheyLiveAndWhereTheyStand) {
    GameObject& road = engine.CreateGameObject("road");
    road.transform().SetPosition({0, 0, 50});
    auto& area = road.AddComponent<WalkableArea>();
    area.size = {8, 100};
    EXPECT_TRUE(mesh().IsWalkable({3.9f, 0, 99}));
    EXPECT_FALSE(mesh().IsWalkable({4.1f, 0, 50}));
    EXPECT_FALSE(mesh().IsWalkable({0, 0, 101}));

    road.transform().SetPosition({0, 0, 60});  // the road piece moved: its area with it
    EXPECT_TRUE(mesh().IsWalkable({0, 0, 109}));

    area.SetEnabled(false);
    EXPECT_TRUE(mesh().IsWalkable({40, 0, 0}));  // nothing laid down: the whole plane
    area.SetEnabled(true);
    EXPECT_FALSE(mesh().IsWalkable({40, 0, 0}));
    Destroy(road);
    engine.Step(0.02f);
    EXPECT_EQ(mesh().walkableAreaCount(), 0);
}

TEST_F(Navigation, DisabledAgentStandsStillAndForgetsItsDestination) {
    NavMeshAgent& a = Agent({0, 0, 0}, 5);
    ASSERT_TRUE(a.SetDestination({0, 0, 20}));
    engine.Step(0.02f);
    a.SetEnabled(false);
    const Vector3 at = a.transform().position();
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.SetDestination({0, 0, 30}));
    engine.RunSeconds(1, 50);
    EXPECT_EQ(a.transform().position(), at);

    a.SetEnabled(true);
    EXPECT_FALSE(a.hasPath());
    engine.RunSeconds(1, 50);
    EXPECT_EQ(a.transform().position(), at);
}

}  // namespace

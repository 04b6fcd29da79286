#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

enum class Kind { Free, Kinematic, Scenery, TriggerBody };

struct Bodies : ::testing::Test {
    Engine engine;
    GameObject& Make(Kind kind, Vector3 at, float radius = 0.5f, float height = 2) {
        GameObject& go = engine.CreateGameObject("body");
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.isTrigger = kind == Kind::TriggerBody;
        if (kind != Kind::Scenery) go.AddComponent<Rigidbody>().isKinematic = kind == Kind::Kinematic;
        return go;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
};

struct PushCase {
    const char* what;
    Kind a, b;
    float bHeight;       // b stands this high above a
    float moveA, moveB;  // along x, after one step
};

class PushRule : public Bodies, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushRule, OverlappingBodiesArePushedApartInOneStep) {
    const PushCase& c = GetParam();
    GameObject& a = Make(c.a, {0, 0, 0});
    GameObject& b = Make(c.b, {0.4f, c.bHeight, 0});
    Step();
    EXPECT_NEAR(a.transform().position().x, 0 + c.moveA, 0.01f) << c.what;
    EXPECT_NEAR(b.transform().position().x, 0.4f + c.moveB, 0.01f) << c.what;
    EXPECT_NEAR(a.transform().position().z, 0, 1e-4f) << c.what;
    EXPECT_NEAR(b.transform().position().y, c.bHeight, 1e-5f) << c.what;  // the push stays on the ground plane
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PushRule,
    ::testing::Values(PushCase{"two free bodies share the push", Kind::Free, Kind::Free, 0, -0.3f, 0.3f},
                      PushCase{"a kinematic body holds its place", Kind::Kinematic, Kind::Free, 0, 0, 0.6f},
                      PushCase{"scenery pushes nothing", Kind::Scenery, Kind::Free, 0, 0, 0},
                      PushCase{"a trigger pushes nothing", Kind::TriggerBody, Kind::Free, 0, 0, 0},
                      PushCase{"two kinematic bodies stay", Kind::Kinematic, Kind::Kinematic, 0, 0, 0},
                      PushCase{"bodies at different heights pass", Kind::Free, Kind::Free, 2.5f, 0, 0}));

TEST_F(Bodies, BodiesOnOneSpotSplitApart) {
    GameObject& a = Make(Kind::Free, {3, 0, 3});
    GameObject& b = Make(Kind::Free, {3, 0, 3});
    Step();
    const Vector3 pa = a.transform().position(), pb = b.transform().position();
    EXPECT_NEAR(std::hypot(pa.x - pb.x, pa.z - pb.z), 1, 0.01f);
    EXPECT_NEAR((pa.x + pb.x) / 2, 3, 1e-4f);
    EXPECT_NEAR((pa.z + pb.z) / 2, 3, 1e-4f);
}

TEST_F(Bodies, FreeBoxLeavesAKinematicBoxTheShortWay) {
    GameObject& wall = engine.CreateGameObject("wall");
    wall.AddComponent<BoxCollider>().size = {10, 2, 1};
    wall.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& crate = engine.CreateGameObject("crate");
    crate.transform().SetPosition({2, 0, 0.8f});
    crate.AddComponent<BoxCollider>().size = {1, 2, 1};
    crate.AddComponent<Rigidbody>();
    Step();
    EXPECT_NEAR(crate.transform().position().z, 1.0f, 1e-3f);
    EXPECT_NEAR(crate.transform().position().x, 2.0f, 1e-3f);
    EXPECT_EQ(wall.transform().position(), Vector3::zero());
}

TEST_F(Bodies, VelocityMovesFreeBodiesAndGravityIsOffUnlessAsked) {
    GameObject& runner = Make(Kind::Free, {0, 3, 0});
    runner.GetComponent<Rigidbody>()->velocity = {1, 0, 2};
    GameObject& held = Make(Kind::Kinematic, {10, 3, 0});
    held.GetComponent<Rigidbody>()->velocity = {1, 0, 0};
    GameObject& falling = Make(Kind::Free, {20, 3, 0});
    falling.GetComponent<Rigidbody>()->useGravity = true;
    Step(50);  // one second
    EXPECT_NEAR((runner.transform().position() - Vector3{1, 3, 2}).magnitude(), 0, 1e-3f);
    EXPECT_EQ(held.transform().position(), (Vector3{10, 3, 0}));
    // It fell to the ground plane and rests there.
    EXPECT_FLOAT_EQ(falling.transform().position().y, 0);
    EXPECT_FLOAT_EQ(falling.GetComponent<Rigidbody>()->velocity.y, 0);
}

TEST_F(Bodies, ColliderOnAChildMovesItsParentsBody) {
    GameObject& body = engine.CreateGameObject("body");
    body.AddComponent<Rigidbody>();
    GameObject& part = engine.CreateGameObject("part");
    part.transform().SetParent(&body.transform(), false);
    part.transform().localPosition = {0.5f, 0, 0};
    part.AddComponent<SphereCollider>().radius = 0.5f;
    GameObject& post = Make(Kind::Kinematic, {1.2f, 0, 0});
    Step();
    // The part stood 0.3 into the post; its body took it out.
    EXPECT_NEAR(body.transform().position().x, -0.3f, 1e-3f);
    EXPECT_NEAR(part.transform().localPosition.x, 0.5f, 1e-6f);
    ASSERT_EQ(part.GetComponent<SphereCollider>()->attachedRigidbody(), body.GetComponent<Rigidbody>());
    EXPECT_EQ(post.GetComponent<CapsuleCollider>()->attachedRigidbody(), post.GetComponent<Rigidbody>());
}

}  // namespace

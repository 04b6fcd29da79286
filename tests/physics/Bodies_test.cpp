#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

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

// The case's own words in test names and messages, not its bytes.
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.what; }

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

// Many such pairs at once (the push takes pairs with no body in common side by side): each splits.
TEST_F(Bodies, ManyPairsOnOneSpotEachSplitApart) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 2; ++k) made.push_back(&Make(Kind::Free, {10.0f * static_cast<float>(i), 0, 3}));
    Step();
    for (int i = 0; i < 9; ++i) {
        const Vector3 pa = made[2 * i]->transform().position(), pb = made[2 * i + 1]->transform().position();
        EXPECT_NEAR(std::hypot(pa.x - pb.x, pa.z - pb.z), 1, 0.01f) << "spot " << i;
        EXPECT_NEAR((pa.x + pb.x) / 2, 10.0f * static_cast<float>(i), 1e-4f) << "spot " << i;
    }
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

// The push keeps the pairs it found near each other for later steps while nothing has moved far. Whatever
// changed since (a move by code, a slow creep, a newcomer, a change of layers, a trigger made solid, a
// body let go, a turn that swings a wall round, searches afresh in a row), a pair that overlaps after it
// is pushed apart in that very step.
struct LaterChange {
    const char* what;
    std::function<void(Bodies&)> build;   // the scene, stepped a few times before the change
    std::function<void(Bodies&)> change;  // done before each of `steps` steps, each checked
    int steps;
};

void PrintTo(const LaterChange& c, std::ostream* os) { *os << c.what; }

class ChangeAfterPairsWereKept : public Bodies, public ::testing::WithParamInterface<LaterChange> {};

TEST_P(ChangeAfterPairsWereKept, StillPushesOverlapsApartThatStep) {
    const LaterChange& c = GetParam();
    c.build(*this);
    Step(3);
    for (int i = 0; i < c.steps; ++i) {
        c.change(*this);
        Step();
        // Every pair of solid bodies stands apart (within the push's tolerance).
        std::vector<Collider*> solids;
        for (Collider* col : engine.FindObjectsOfType<Collider>())
            if (!col->isTrigger) solids.push_back(col);
        ASSERT_GE(solids.size(), 2u) << c.what;
        for (std::size_t a = 0; a < solids.size(); ++a)
            for (std::size_t b = a + 1; b < solids.size(); ++b) {
                const Vector3 pa = solids[a]->transform().position(), pb = solids[b]->transform().position();
                const bool boxA = dynamic_cast<BoxCollider*>(solids[a]) != nullptr;
                const bool boxB = dynamic_cast<BoxCollider*>(solids[b]) != nullptr;
                if (!boxA && !boxB) {
                    EXPECT_GE(std::hypot(pa.x - pb.x, pa.z - pb.z), 0.99f) << c.what << ", step " << i;
                } else {
                    // A capsule against the wall lying along x (its far side at z 0.5).
                    const Vector3 round = boxA ? pb : pa;
                    EXPECT_GE(round.z, 0.99f) << c.what << ", step " << i;
                }
            }
    }
}

// Bodies made kinematic stay where code puts them, even moved a little into each other.
TEST_F(Bodies, BodiesMadeKinematicAfterTouchingAreNoLongerPushed) {
    GameObject& a = Make(Kind::Free, {0, 0, 0});
    GameObject& b = Make(Kind::Free, {1, 0, 0});
    Step(3);
    a.GetComponent<Rigidbody>()->isKinematic = true;
    b.GetComponent<Rigidbody>()->isKinematic = true;
    const Vector3 at = a.transform().position();
    b.transform().SetPosition(at + Vector3{0.9f, 0, 0});
    Step();
    EXPECT_EQ(a.transform().position(), at);
    EXPECT_EQ(b.transform().position(), (at + Vector3{0.9f, 0, 0}));
}

// A crowd running as a whole (every member moved by code the same way each step) while one member drifts
// slowly toward another across the diagonal: each step counts the pairs within reach that a world seeing
// them for the first time counts, both before the two come within reach and after.
TEST_F(Bodies, PairsWithinReachAreCountedAsAfreshWhileTheirCrowdRuns) {
    std::vector<GameObject*> crowd = {&Make(Kind::Free, {0, 0, 0}), &Make(Kind::Free, {1.3f, 0, 1.3f}),
                                      &Make(Kind::Free, {-3, 0, 0})};
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    int within = 0;
    for (int step = 0; step < 100; ++step) {
        for (GameObject* g : crowd) g->transform().SetPosition(g->transform().position() + Vector3{0, 0, 0.15f});
        crowd[1]->transform().SetPosition(crowd[1]->transform().position() - Vector3{0.005f, 0, 0.005f});
        Step();
        Engine fresh;
        for (const GameObject* g : crowd) {
            GameObject& copy = fresh.CreateGameObject("copy");
            copy.transform().SetPosition(g->transform().position());
            auto& c = copy.AddComponent<CapsuleCollider>();
            c.radius = 0.5f;
            c.height = 2;
            copy.AddComponent<Rigidbody>();
        }
        fresh.Step(0.02f);
        const int expected = fresh.GetSystem<PhysicsWorld>().lastStep().contactPairs;
        ASSERT_EQ(world.lastStep().contactPairs, expected) << "step " << step;
        within = std::max(within, expected);
    }
    EXPECT_EQ(within, 1);  // the two did come within reach
}

// The k-th object made.
GameObject& Nth(Bodies& t, std::size_t k) { return *t.engine.objects()[k]; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeAfterPairsWereKept,
    ::testing::Values(
        LaterChange{"moved onto it by code",
                    [](Bodies& w) {
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::Free, {5, 0, 0});
                    },
                    [](Bodies& w) {
                        Transform& b = Nth(w, 1).transform();
                        if (b.position().x > 4) b.SetPosition(Nth(w, 0).transform().position() + Vector3{0.4f, 0, 0});
                    },
                    1},
        // Each step a little, too little to look again by itself; together far.
        LaterChange{"crept up on it",
                    [](Bodies& w) {
                        w.Make(Kind::Kinematic, {0, 0, 0});
                        w.Make(Kind::Free, {4, 0, 0});
                    },
                    [](Bodies& w) {
                        Transform& b = Nth(w, 1).transform();
                        b.SetPosition(b.position() - Vector3{0.04f, 0, 0});
                    },
                    90},
        LaterChange{"came onto it",
                    [](Bodies& w) {
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::Free, {-5, 0, 0});
                    },
                    [](Bodies& w) {
                        if (w.engine.objects().size() < 3) w.Make(Kind::Free, {0.4f, 0, 0});
                    },
                    2},
        // The newcomer stands where the collider it replaced stood, on the other body.
        LaterChange{"a part of its own body replaced by another body",
                    [](Bodies& w) {
                        GameObject& a = w.Make(Kind::Free, {0, 0, 0});
                        GameObject& part = w.engine.CreateGameObject("part");
                        part.transform().SetParent(&a.transform(), false);
                        part.transform().localPosition = {0.4f, 0, 0};
                        auto& c = part.AddComponent<CapsuleCollider>();
                        c.radius = 0.5f;
                        c.height = 2;
                    },
                    [](Bodies& w) {
                        w.engine.Destroy(Nth(w, 1));
                        w.Make(Kind::Free, {0.4f, 0, 0});
                    },
                    1},
        LaterChange{"moved to a layer that meets it",
                    [](Bodies& w) {
                        w.engine.GetSystem<PhysicsWorld>().IgnoreLayerCollision(0, 5);
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::Free, {0.4f, 0, 0}).layer = 5;
                    },
                    [](Bodies& w) { Nth(w, 1).layer = 6; }, 1},
        LaterChange{"its layer made to meet the other's again",
                    [](Bodies& w) {
                        w.engine.GetSystem<PhysicsWorld>().IgnoreLayerCollision(0, 5);
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::Free, {0.4f, 0, 0}).layer = 5;
                    },
                    [](Bodies& w) { w.engine.GetSystem<PhysicsWorld>().IgnoreLayerCollision(0, 5, false); }, 1},
        LaterChange{"a trigger on it made solid",
                    [](Bodies& w) {
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::TriggerBody, {0.4f, 0, 0});
                    },
                    [](Bodies& w) { Nth(w, 1).GetComponent<Collider>()->isTrigger = false; }, 1},
        LaterChange{"one of two kinematic bodies let go",
                    [](Bodies& w) {
                        w.Make(Kind::Kinematic, {0, 0, 0});
                        w.Make(Kind::Kinematic, {0.4f, 0, 0});
                    },
                    [](Bodies& w) { Nth(w, 1).GetComponent<Rigidbody>()->isKinematic = false; }, 1},
        LaterChange{"a wall turned round onto it",
                    [](Bodies& w) {
                        GameObject& wall = w.engine.CreateGameObject("body");
                        wall.AddComponent<BoxCollider>().size = {10, 2, 1};
                        wall.AddComponent<Rigidbody>().isKinematic = true;
                        wall.transform().localRotation = Quaternion::Euler(0, 90, 0);
                        w.Make(Kind::Free, {2.5f, 0, 0.7f}, 0.5f);
                    },
                    [](Bodies& w) { Nth(w, 0).transform().localRotation = Quaternion::Euler(0, 0, 0); }, 1},
        // Past a third body on its way: their order along the road is not the one they last stood in.
        LaterChange{"moved by code past another onto it",
                    [](Bodies& w) {
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::Free, {10, 0, 0});
                        w.Make(Kind::Free, {20, 0, 0});
                    },
                    [](Bodies& w) {
                        Transform& c = Nth(w, 2).transform();
                        if (c.position().x > 15) c.SetPosition(Nth(w, 0).transform().position() + Vector3{0.4f, 0, 0});
                    },
                    2},
        // Searched afresh twice running (the second list is then made only of the pairs in reach), then
        // a move within the skin: the list comes from that search's grid.
        LaterChange{"moved twice by code, then a little onto it",
                    [](Bodies& w) {
                        w.Make(Kind::Free, {0, 0, 0});
                        w.Make(Kind::Free, {5, 0, 0});
                    },
                    [](Bodies& w) {
                        const Vector3 x = Nth(w, 0).transform().position();
                        Transform& b = Nth(w, 1).transform();
                        const float d = b.position().x - x.x;
                        if (d > 1.05f) b.SetPosition(x + Vector3{d > 4 ? 3.0f : d > 2 ? 1.1f : 0.95f, 0, 0});
                    },
                    3}));

}  // namespace

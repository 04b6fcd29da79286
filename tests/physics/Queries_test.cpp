/*
 * Tests the physics queries against colliders placed in a small scene, and the shape a collider
 * reports for itself. The fixture owns an engine, its helper places an object with a collider on
 * it, and the tests then set sizes, layers and flags before they ask. Rays and overlap spheres are
 * checked by the name of the object found, with distances that follow from the sizes set. The last
 * test runs no query: it changes the transforms and sizes behind a collider and compares the shape
 * it gives with that of an identical one built afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

// The test framework builds a new fixture for each test, so no collider carries over from one test
// to the next. The static Physics calls name no engine and are expected to answer for this one.
struct Queries : ::testing::Test {
    Engine engine;

    // Hands back the collider itself, so callers change its size, layer or trigger flag after it
    // was added. The queries must therefore see the values as they are when asked.
    template <typename C>
    C& Make(const std::string& name, Vector3 at) {
        GameObject& go = engine.CreateGameObject(name);
        go.transform().SetPosition(at);
        return go.AddComponent<C>();
    }
    // Keeps the order of the result, so comparing two lists also checks the order in which a query
    // returns its hits.
    static std::vector<std::string> NamesOf(const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name);
        return out;
    }
};

TEST_F(Queries, RayFindsTheFirstHitOfEachShapeWithPointAndNormal) {
    auto& box = Make<BoxCollider>("box", {0, 0, 10});
    box.size = {2, 2, 2};
    auto& sphere = Make<SphereCollider>("sphere", {0, 0, 20});
    sphere.radius = 1;
    auto& capsule = Make<CapsuleCollider>("capsule", {0, 0, 30});
    capsule.radius = 0.5f;
    capsule.height = 3;

    struct Case {
        Vector3 origin, direction;
        float maxDistance;
        const char* hit;  // nullptr: no hit
        float distance;
        Vector3 normal;
    };
    // Distances are centre minus extent minus origin: the box face is at 10 - 1 = 9, and the
    // sphere seen from 15 is 20 - 1 - 15 = 4 away. The capsule is 3 high, so its top is at 1.5 and
    // a ray from 5 above travels 3.5. The side ray at height 1 meets it right where the straight
    // part ends (1.5 - 0.5).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 100, "box", 9, {0, 0, -1}},
        {{0, 0, 15}, {0, 0, 1}, 100, "sphere", 4, {0, 0, -1}},
        {{0, 0, 25}, {0, 0, 1}, 100, "capsule", 4.5f, {0, 0, -1}},
        {{0, 5, 30}, {0, -1, 0}, 100, "capsule", 3.5f, {0, 1, 0}},     // onto the upper cap
        {{5, 1.0f, 30}, {-1, 0, 0}, 100, "capsule", 4.5f, {1, 0, 0}},  // onto the side
        {{0, 0, 0}, {0, 0, 1}, 8.9f, nullptr, 0, {}},                  // too short
        {{0, 0, 0}, {0, 0, -1}, 100, nullptr, 0, {}},                  // the other way
        {{0, 0, 10}, {0, 0, 1}, 100, "sphere", 9, {0, 0, -1}},         // from inside the box: passes out of it
        {{3, 0, 0}, {0, 0, 1}, 100, nullptr, 0, {}},                   // beside everything
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
        // Stops at a wrong answer, because the hit is only worth reading after a true result.
        ASSERT_EQ(got, c.hit != nullptr) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name, c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.hit;
        // The point must lie on the ray at the expected distance; the direction is normalized so
        // that distance counts in world units.
        EXPECT_NEAR((hit.point - (c.origin + c.direction.normalized() * c.distance)).magnitude(), 0, 1e-3f);
        EXPECT_NEAR((hit.normal - c.normal).magnitude(), 0, 1e-3f) << c.hit;
    }
}

TEST_F(Queries, RayThroughARotatedBoxUsesItsOrientation) {
    auto& box = Make<BoxCollider>("wall", {0, 0, 10});
    box.size = {10, 2, 0.2f};
    // After the turn the wall covers z 5 to 15 and x -0.1 to 0.1. The ray at z 12 meets it after 5
    // - 0.1 = 4.9 and the one at z 16 passes its end. Without the turn the wall would cover only z
    // 9.9 to 10.1, and the first ray would miss.
    box.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // now thin along x, long along z
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 0, 12}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({-5, 0, 16}, {1, 0, 0}, hit));
}

TEST_F(Queries, RayHonoursLayersTriggersAndDisabledColliders) {
    // An enemy dies over a pit: the ray down starts inside its own box and must reach the ground.
    auto& enemy = Make<BoxCollider>("enemy", {0, 1, 0});
    enemy.size = {1, 2, 1};
    auto& fallArea = Make<BoxCollider>("fallArea", {0, -0.5f, 0});
    fallArea.size = {10, 1, 10};
    fallArea.isTrigger = true;
    fallArea.gameObject().layer = 4;
    auto& floor = Make<BoxCollider>("floor", {0, -3, 0});
    floor.size = {10, 1, 10};

    RaycastHit hit;
    // From y 1 downwards the trigger's top is at 0 and the floor's at -2.5. Triggers count by
    // default, so the nearer fallArea wins; ignoring triggers, or masking out its layer 4, lets
    // the ray through to the floor.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.collider->gameObject().name, "fallArea");
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 20, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name, "floor");
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 20, ~(1 << 4)));
    EXPECT_EQ(hit.collider->gameObject().name, "floor");
    floor.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 20, ~(1 << 4)));
    // The mask is back to all layers, so fallArea lies below within reach; only the zero direction
    // can make this a miss.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::zero(), hit, 20));
}

TEST_F(Queries, OverlapSphereFindsEveryShapeItTouchesInCreationOrder) {
    auto& near = Make<SphereCollider>("near", {3, 0, 0});
    near.radius = 1.1f;                                        // reaches to 1.9 from the centre
    Make<BoxCollider>("box", {0, 0, -2.4f}).size = {1, 1, 1};  // face at 1.9
    auto& cap = Make<CapsuleCollider>("capsule", {0, 3, 0});   // lower cap's lowest point at 2
    cap.height = 2;
    cap.radius = 0.5f;
    Make<SphereCollider>("far", {0, 0, 5}).radius = 0.5f;
    auto& trigger = Make<SphereCollider>("trigger", {-2, 0, 0});
    trigger.isTrigger = true;
    auto& off = Make<SphereCollider>("off", {0, 0, 0});
    // It sits right at the query's centre, so nothing but being disabled keeps it out of the lists
    // below.
    off.SetEnabled(false);

    // The capsule's lowest point is exactly 2 away, and touching does not count. The trigger's
    // centre is also 2 away, but its radius reaches inside.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 0}, 2)), (std::vector<std::string>{"near", "box", "trigger"}));
    // The larger radius takes in the capsule, which is listed before the trigger because it was
    // created earlier, not because it is nearer.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 0}, 2.1f)),
              (std::vector<std::string>{"near", "box", "capsule", "trigger"}));
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 0}, 2, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"near", "box"}));
}

TEST_F(Queries, ScaleAndParentsShapeTheWorldCollider) {
    GameObject& root = engine.CreateGameObject("root");
    root.transform().SetPosition({10, 0, 0});
    root.transform().localScale = {2, 2, 2};
    auto& s = Make<SphereCollider>("child", {0, 0, 0});
    // The child keeps its local scale of 1 and so takes on the root's 2. Keeping its world size
    // instead would leave the radius at 0.5.
    s.transform().SetParent(&root.transform(), false);
    s.transform().localPosition = {1, 0, 0};  // world (12, 0, 0)
    s.radius = 0.5f;                          // world radius 1
    s.center = {0, 0, 0.5f};                  // world centre (12, 0, 1)
    // The radii add up to 2. From z 1 to 2.95 is 1.95, an overlap; to 3.05 it is 2.05, a miss.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({12, 0, 2.95f}, 1)).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere({12, 0, 3.05f}, 1).empty());
}

// A collider holds its shape while nothing it is made from changes, and one on a top object that only
// moved (or standing still under one) is carried along. Each change, made after the shape was read,
// must show in the next reading exactly as in a twin that saw only the changed values, on chains of one,
// two and three transforms.
TEST_F(Queries, AKeptShapeFollowsEveryChangeItIsMadeFrom) {
    struct Chain {
        GameObject *top, *middle, *other, *own;  // `middle` only in chains of three; `top` is `own` alone
        Collider* collider;
    };
    // Builds the same chain from the same numbers at each call, so a kept collider and its twin
    // start out equal to the bit. `kind` picks box, sphere or capsule, `links` the number of
    // transforms from the top down to the collider's own.
    auto build = [&](int kind, int links) {
        Chain c{nullptr, nullptr, &engine.CreateGameObject("other"), &engine.CreateGameObject("own"), nullptr};
        c.other->transform().SetPosition({-3, 1, 0});
        c.top = links == 1 ? c.own : &engine.CreateGameObject("top");
        c.top->transform().SetPosition({5, 0, 2});
        c.top->transform().SetEulerAngles({0, 30, 0});
        // The transform that the collider's own object will hang from: the top, or the middle once
        // there is one.
        Transform* under = &c.top->transform();
        if (links == 3) {
            c.middle = &engine.CreateGameObject("middle");
            c.middle->transform().SetParent(under, false);
            c.middle->transform().localPosition = {1, 0, 0};
            under = &c.middle->transform();
        }
        if (links > 1) {
            c.own->transform().SetParent(under, false);
            c.own->transform().localPosition = {0, 0, 2};
            c.own->transform().SetLocalEulerAngles({0, 0, 10});
        }
        if (kind == 0) {
            auto& b = c.own->AddComponent<BoxCollider>();
            b.size = {2, 1, 3};
            c.collider = &b;
        } else if (kind == 1) {
            c.collider = &c.own->AddComponent<SphereCollider>();
        } else {
            c.collider = &c.own->AddComponent<CapsuleCollider>();
        }
        // Off the object's origin, so that turning the object moves even a sphere, which would
        // otherwise look the same at any angle.
        c.collider->center = {0.5f, 0.25f, 0};
        return c;
    };
    using Change = std::function<void(Chain&)>;
    // Writes the field directly instead of calling a setter, so the collider has to notice a
    // change that nothing announced. In a chain of one this moves the collider's own object.
    auto moveTop = [](Chain& c) { c.top->transform().localPosition.x += 0.25f; };
    auto moveOwn = [](Chain& c) { c.own->transform().localPosition.z -= 1.5f; };
    // Each change is one or more steps; the kept collider is read after every step, its twin only at the end.
    const std::pair<const char*, std::vector<Change>> changes[] = {
        {"nothing", {[](Chain&) {}}},
        {"the top moves", {moveTop}},
        {"the top moves twice", {moveTop, moveTop}},
        {"the top turns", {[](Chain& c) {
             c.top->transform().SetLocalEulerAngles({0, 40, 0});
         }}},
        {"the top moves, then turns", {moveTop, [](Chain& c) { c.top->transform().localRotation.y += 0.125f; }}},
        {"the top grows", {[](Chain& c) {
             c.top->transform().localScale = {1, 2, 1};
         }}},
        {"the middle turns", {[](Chain& c) {
             // Shorter chains have no middle, and this step then does nothing.
             if (c.middle) c.middle->transform().SetLocalEulerAngles({0, 40, 0});
         }}},
        {"its own object moves", {moveOwn}},
        {"its own object moves, then the top", {moveOwn, moveTop}},
        {"the top moves, then its own object", {moveTop, moveOwn}},
        {"its own object turns", {[](Chain& c) {
             c.own->transform().SetLocalEulerAngles({0, 0, 20});
         }}},
        {"its own object grows", {[](Chain& c) {
             c.own->transform().localScale = {2, 1, 1};
         }}},
        {"another parent",
         {[](Chain& c) { (c.middle ? c.middle : c.own)->transform().SetParent(&c.other->transform(), false); }}},
        {"another parent, then it moves",
         {[](Chain& c) { c.own->transform().SetParent(&c.other->transform(), false); }, moveTop}},
        {"the top goes under another", {[](Chain& c) { c.top->transform().SetParent(&c.other->transform(), false); }}},
        {"it leaves its parent", {[](Chain& c) { c.own->transform().SetParent(nullptr, false); }}},
        {"the centre", {[](Chain& c) {
             c.collider->center = {0, 0.5f, 0};
         }}},
        {"the top moves, then the centre",
         {moveTop,
          [](Chain& c) {
              c.collider->center = {0, 0.5f, 0};
          }}},
        {"the sizes",
         {moveTop,
          [](Chain& c) {
              // Only the cast to the collider's real type succeeds, so one of the three lines
              // takes effect.
              if (auto* b = dynamic_cast<BoxCollider*>(c.collider)) b->size = {1, 1, 1};
              if (auto* s = dynamic_cast<SphereCollider*>(c.collider)) s->radius = 2;
              if (auto* k = dynamic_cast<CapsuleCollider*>(c.collider)) k->height = 5;
          }}},
    };
    // Compares bits rather than nearly equal numbers: a shape that was carried along must round
    // exactly like one worked out anew. It goes field by field because padding between the fields
    // of a whole struct may differ.
    auto same = [](const geometry::WorldShape& a, const geometry::WorldShape& b) {
        auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
        return a.kind == b.kind && bits(a.center, b.center) && bits(a.radius, b.radius) && bits(a.a, b.a) &&
               bits(a.b, b.b) && bits(a.axis, b.axis) && bits(a.half, b.half) && bits(a.bounds, b.bounds);
    };
    for (int links = 1; links <= 3; ++links) {
        for (int kind = 0; kind < 3; ++kind) {
            for (const auto& [what, steps] : changes) {
                Chain kept = build(kind, links);
                // A copy from before the changes. This reading also gives the collider a shape to
                // keep, without which the steps below would have nothing outdated to expose.
                const geometry::WorldShape before = kept.collider->Shape();
                for (const Change& step : steps) {
                    step(kept);
                    // The result is dropped on purpose: reading after each step makes the collider
                    // hold the state in between, so the next step is a change to that one.
                    kept.collider->Shape();
                }
                // The twin is first read after its last step, so it has no earlier shape to reuse.
                Chain fresh = build(kind, links);
                for (const Change& step : steps) step(fresh);
                EXPECT_TRUE(same(kept.collider->Shape(), fresh.collider->Shape()))
                    << what << ", kind " << kind << ", links " << links;
                // Changes to links a chain does not have leave it as it was.
                const std::string name = what;
                // Matches the names in the table above word for word, so renaming an entry there
                // means changing it here too.
                const bool none = name == "nothing" || (name == "the middle turns" && links < 3) ||
                                  (name == "it leaves its parent" && links == 1);
                if (!none) {
                    // Equal shapes alone would not prove much: if both colliders overlooked a
                    // change, they would still agree. So a change that applies to this chain must
                    // also alter the shape.
                    EXPECT_FALSE(same(kept.collider->Shape(), before))
                        << what << " left the shape as it was, kind " << kind << ", links " << links;
                }
            }
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

// Writes down every trigger entry its object hears, as the name of the other object.
struct Listener : Component {
    std::vector<std::string> heard;
    std::function<void(Listener&, Collider&)> react;
    void OnTriggerEnter(Collider& other) override {
        heard.push_back(other.gameObject().name);
        if (react) react(*this, other);
    }
};

struct World : ::testing::Test {
    Engine engine;

    GameObject& Sphere(const std::string& name, Vector3 at, float radius, bool trigger) {
        GameObject& go = engine.CreateGameObject(name);
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        go.AddComponent<Listener>();
        return go;
    }
    GameObject& Box(const std::string& name, Vector3 at, Vector3 size, bool trigger) {
        GameObject& go = engine.CreateGameObject(name);
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        go.AddComponent<Listener>();
        return go;
    }
    static std::vector<std::string>& Heard(GameObject& go) { return go.GetComponent<Listener>()->heard; }
    void Step() { engine.Step(0.02f); }  // exactly one fixed step
};

using Triggers = World;
using Names = std::vector<std::string>;

TEST_F(Triggers, BothSidesHearEachEntryOnceUntilTheyPartAndMeetAgain) {
    GameObject& gate = Box("gate", {0, 1, 10}, {6, 2, 0.5f}, true);
    GameObject& runner = Sphere("runner", {0, 1, 0}, 0.5f, false);
    Step();
    EXPECT_TRUE(Heard(gate).empty());

    runner.transform().SetPosition({1, 1, 9.8f});
    Step();
    Step();
    runner.transform().SetPosition({-1, 1, 10.1f});  // still inside
    Step();
    EXPECT_EQ(Heard(gate), Names{"runner"});
    EXPECT_EQ(Heard(runner), Names{"gate"});

    runner.transform().SetPosition({0, 1, 20});
    Step();
    runner.transform().SetPosition({0, 1, 10});
    Step();
    EXPECT_EQ(Heard(gate), (Names{"runner", "runner"}));
    EXPECT_EQ(Heard(runner), (Names{"gate", "gate"}));
}

// Which pairs report: at least one trigger, not one object, not one rigid body.
struct PairCase {
    const char* what;
    bool triggerA, triggerB;
    bool bodyA, bodyB;
    bool kinematicA;
    bool sameBody;  // B is a child of A with no body of its own
    bool reports;
};

// The case's own words in test names and messages, not its bytes (a pointer among them).
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.what; }

class PairRule : public World, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRule, ReportsOnlyPairsWithATriggerOnDifferentBodies) {
    const PairCase& c = GetParam();
    GameObject& a = Sphere("a", {0, 0, 0}, 1, c.triggerA);
    GameObject& b = Sphere("b", {0.5f, 0, 0}, 1, c.triggerB);
    if (c.bodyA) a.AddComponent<Rigidbody>().isKinematic = c.kinematicA;
    if (c.bodyB) b.AddComponent<Rigidbody>();
    if (c.sameBody) b.transform().SetParent(&a.transform());
    Step();
    EXPECT_EQ(Heard(a).size(), c.reports ? 1u : 0u) << c.what;
    EXPECT_EQ(Heard(b).size(), c.reports ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairRule,
    ::testing::Values(
        PairCase{"trigger and scenery, no bodies", true, false, false, false, false, false, true},
        PairCase{"two triggers", true, true, false, false, false, false, true},
        PairCase{"trigger on a kinematic body and a free body", true, false, true, true, true, false, true},
        PairCase{"two solid bodies push, they do not report", false, false, true, true, false, false, false},
        PairCase{"two solid colliders without bodies", false, false, false, false, false, false, false},
        PairCase{"trigger and solid of one rigid body", true, false, true, false, false, true, false}));

TEST_F(Triggers, TwoCollidersOnOneObjectNeverReportEachOther) {
    GameObject& go = Sphere("one", {0, 0, 0}, 1, true);
    go.AddComponent<BoxCollider>();
    Step();
    EXPECT_TRUE(Heard(go).empty());
}

TEST_F(Triggers, DisabledCollidersStaySilentAndEnablingMakesANewEntry) {
    GameObject& trap = Box("trap", {0, 0, 0}, {2, 2, 2}, true);
    GameObject& body = Sphere("body", {0, 0, 0}, 0.5f, false);
    trap.GetComponent<BoxCollider>()->SetEnabled(false);
    Step();
    Step();
    EXPECT_TRUE(Heard(body).empty());

    trap.GetComponent<BoxCollider>()->SetEnabled(true);
    Step();
    Step();
    EXPECT_EQ(Heard(body), Names{"trap"});

    // A pooled object hidden and shown again on the same spot enters afresh.
    body.SetActive(false);
    Step();
    body.SetActive(true);
    Step();
    EXPECT_EQ(Heard(body), (Names{"trap", "trap"}));
    EXPECT_EQ(Heard(trap), (Names{"body", "body"}));
}

TEST_F(Triggers, ChildColliderFollowsItsParent) {
    GameObject& crowd = engine.CreateGameObject("crowd");
    GameObject& member = Sphere("member", {0, 0, 0}, 0.5f, false);
    member.transform().SetParent(&crowd.transform());
    GameObject& gate = Box("gate", {0, 0, 5}, {4, 2, 0.2f}, true);
    Step();
    crowd.transform().SetPosition({0, 0, 5});
    Step();
    EXPECT_EQ(Heard(gate), Names{"member"});
}

TEST_F(Triggers, GrowingAColliderReportsWhatItNowReaches) {
    // A rocket's trigger box widened to its blast size catches the enemies around it.
    GameObject& rocket = Box("rocket", {0, 1, 0}, {0.3f, 0.3f, 1}, true);
    GameObject& near = Box("near", {2, 1, 0}, {1, 2, 1}, false);
    GameObject& far = Box("far", {6, 1, 0}, {1, 2, 1}, false);
    Step();
    EXPECT_TRUE(Heard(rocket).empty());
    rocket.GetComponent<BoxCollider>()->size = {5, 3, 5};
    Step();
    EXPECT_EQ(Heard(rocket), Names{"near"});
    EXPECT_EQ(Heard(near), Names{"rocket"});
    EXPECT_TRUE(Heard(far).empty());
}

TEST_F(Triggers, AColliderHiddenByAHandlerTakesPartInNoLaterPair) {
    // A fireball overlapping two enemies at once kills the first and is gone.
    GameObject& e1 = Box("enemy1", {-0.4f, 1, 5}, {1, 2, 1}, false);
    GameObject& e2 = Box("enemy2", {0.4f, 1, 5}, {1, 2, 1}, false);
    GameObject& ball = Sphere("fireball", {0, 1, 5}, 0.3f, true);
    ball.GetComponent<Listener>()->react = [](Listener& self, Collider&) { self.gameObject().SetActive(false); };
    Step();
    EXPECT_EQ(Heard(ball), Names{"enemy1"});
    EXPECT_EQ(Heard(e1), Names{"fireball"});  // the pair was one contact: the enemy hears it too
    EXPECT_TRUE(Heard(e2).empty());

    // An enemy whose hit volume is switched off by the first shot is not hit by the second.
    GameObject& target = Box("target", {10, 1, 5}, {1, 2, 1}, false);
    auto hitsAndKills = [](Listener&, Collider& other) { other.SetEnabled(false); };
    GameObject& shot1 = Sphere("shot1", {10, 1, 5}, 0.2f, true);
    GameObject& shot2 = Sphere("shot2", {10, 1, 5.6f}, 0.2f, true);  // apart from shot1
    shot1.GetComponent<Listener>()->react = hitsAndKills;
    shot2.GetComponent<Listener>()->react = hitsAndKills;
    Step();
    EXPECT_EQ(Heard(target), Names{"shot1"});
    EXPECT_EQ(Heard(shot1), Names{"target"});
    EXPECT_TRUE(Heard(shot2).empty());
}

TEST_F(Triggers, ObjectsDestroyedInAHandlerOrBetweenStepsDoNotCrash) {
    GameObject& trap = Box("trap", {0, 0, 0}, {4, 2, 4}, true);
    Sphere("a", {-1, 0, 0}, 0.5f, false);
    Sphere("b", {1, 0, 0}, 0.5f, false);
    // The trap destroys whatever walks in, and itself with the second victim.
    int victims = 0;
    trap.GetComponent<Listener>()->react = [&](Listener& self, Collider& other) {
        Destroy(other.gameObject());
        if (++victims == 2) Destroy(self.gameObject());
    };
    Step();
    EXPECT_EQ(victims, 2);
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>().colliderCount(), 0);

    // Destroyed outside any handler, between two steps, while overlapping.
    GameObject& c = Sphere("c", {20, 0, 0}, 0.5f, true);
    GameObject& d = Sphere("d", {20, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Heard(c), Names{"d"});
    Destroy(d);
    Step();
    Step();
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>().colliderCount(), 1);
}

// Pairs of colliders that stand still keep last step's answer instead of being tested again; each way
// a still pair can change under it must still make (or end) the entry it made before.
TEST_F(Triggers, StillPairsEnterAgainOnlyWhenSomethingAboutThemChanged) {
    GameObject& zone = Box("zone", {0, 1, 0}, {6, 2, 6}, true);
    GameObject& a = Sphere("a", {-1, 1, 0}, 0.5f, false);
    GameObject& b = Sphere("b", {1, 1, 0}, 0.5f, false);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "b"}));

    // Switched off and on between two steps: a new entry, though nothing moved.
    a.GetComponent<SphereCollider>()->SetEnabled(false);
    a.GetComponent<SphereCollider>()->SetEnabled(true);
    Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "b", "a"}));

    // Made solid for a step (no pair between two solids) and a trigger again: entries in the order the
    // colliders joined the world (a joined again after b).
    zone.GetComponent<BoxCollider>()->isTrigger = false;
    Step();
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "b", "a", "b", "a"}));

    // Joined to the zone's body for a step (one body reports nothing), then parted again.
    zone.AddComponent<Rigidbody>().isKinematic = true;
    b.transform().SetParent(&zone.transform());
    Step();
    b.transform().SetParent(nullptr);
    Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "b", "a", "b", "a", "b"}));

    // Destroyed while inside, and a newcomer in its place the same frame: the newcomer enters.
    Destroy(a);
    engine.Step(0);  // the end of the frame, where destruction happens
    Sphere("c", {-1, 1, 0}, 0.5f, false);
    Step();
    Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "b", "a", "b", "a", "b", "c"}));
    EXPECT_EQ(Heard(b), (Names{"zone", "zone", "zone"}));
}

// Layers the world ignores between each other never pair; everything else meets as before.
TEST_F(Triggers, IgnoredLayersNeverPairAndOthersStillDo) {
    constexpr int kShots = 8, kBolts = 9;
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    world.IgnoreLayerCollision(kShots, kShots);
    world.IgnoreLayerCollision(kBolts, kBolts);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(kShots, kShots));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(kShots, kBolts));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(0, kShots));

    // Three shots and two bolts fly together, with a sensor (a trigger) and a runner (solid) on the
    // default layer beside them, into an enemy that stands still: each hears the other layers, never
    // its own.
    GameObject& enemy = Box("enemy", {0, 1, 0}, {2, 2, 2}, false);
    GameObject& sensor = Sphere("sensor", {0.1f, 1, -4}, 0.5f, true);
    GameObject& runner = Sphere("runner", {0.1f, 1, -4}, 0.5f, false);
    std::vector<GameObject*> flying{&sensor, &runner}, shots, bolts;
    for (int i = 0; i < 3; ++i) shots.push_back(&Sphere("shot" + std::to_string(i), {0.1f * i, 1, -4}, 0.3f, true));
    for (int i = 0; i < 2; ++i) bolts.push_back(&Sphere("bolt" + std::to_string(i), {0, 1, -4 + 0.1f * i}, 0.3f, true));
    for (GameObject* go : shots) go->layer = kShots;
    for (GameObject* go : bolts) go->layer = kBolts;
    flying.insert(flying.end(), shots.begin(), shots.end());
    flying.insert(flying.end(), bolts.begin(), bolts.end());
    for (int i = 0; i < 6; ++i) {
        Step();
        for (GameObject* go : flying) go->transform().Translate({0, 0, 1});
    }
    EXPECT_EQ(Heard(enemy), (Names{"sensor", "shot0", "shot1", "shot2", "bolt0", "bolt1"}));
    EXPECT_EQ(Heard(sensor), (Names{"runner", "shot0", "shot1", "shot2", "bolt0", "bolt1", "enemy"}));
    EXPECT_EQ(Heard(runner), (Names{"sensor", "shot0", "shot1", "shot2", "bolt0", "bolt1"}));
    EXPECT_EQ(Heard(*shots[1]), (Names{"sensor", "runner", "bolt0", "bolt1", "enemy"}));
    EXPECT_EQ(Heard(*bolts[0]), (Names{"sensor", "runner", "shot0", "shot1", "shot2", "enemy"}));

    // The filter is both ways round and also keeps solid bodies from pushing each other.
    world.IgnoreLayerCollision(0, kShots);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(kShots, 0));
    GameObject& a = Sphere("a", {20, 0, 0}, 0.5f, false);
    GameObject& b = Sphere("b", {20.2f, 0, 0}, 0.5f, false);
    a.AddComponent<Rigidbody>();
    b.AddComponent<Rigidbody>();
    b.layer = kShots;
    Step();
    EXPECT_EQ(a.transform().position(), (Vector3{20, 0, 0}));
    EXPECT_EQ(b.transform().position(), (Vector3{20.2f, 0, 0}));

    EXPECT_THROW(world.IgnoreLayerCollision(32, 0), std::invalid_argument);
    EXPECT_THROW(world.IgnoreLayerCollision(0, -1), std::invalid_argument);
}

// A pair standing still keeps last step's answer; a change of layer or of which layers meet must still
// end it or make it enter anew.
TEST_F(Triggers, LayerChangesEndAndRenewStillPairs) {
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    GameObject& zone = Box("zone", {0, 1, 0}, {6, 2, 6}, true);
    GameObject& a = Sphere("a", {-1, 1, 0}, 0.5f, false);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Heard(zone), Names{"a"});

    // Onto an ignored layer and back: one new entry, after it is back.
    world.IgnoreLayerCollision(0, 3);
    a.layer = 3;
    Step();
    Step();
    EXPECT_EQ(Heard(zone), Names{"a"});
    a.layer = 0;
    Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "a"}));

    // The layers stay put and the world changes its mind about them.
    world.IgnoreLayerCollision(0, 3, false);
    a.layer = 3;
    Step();  // still touching: onto a layer that meets the zone's, the contact goes on
    EXPECT_EQ(Heard(zone), (Names{"a", "a"}));
    world.IgnoreLayerCollision(0, 3, true);
    Step();
    Step();
    world.IgnoreLayerCollision(0, 3, false);
    Step();
    Step();
    EXPECT_EQ(Heard(zone), (Names{"a", "a", "a"}));
    EXPECT_EQ(Heard(a), (Names{"zone", "zone", "zone"}));
}

// Pairs of a still collider and a moving one, with either side the more numerous, for still triggers
// and still scenery alike, on every layer the still ones stand on, and with moving ones of two sizes
// (every other one long).
TEST_F(Triggers, StillAndMovingMeetWhateverTheirNumbersLayersAndSizes) {
    struct Case {
        int still, moving;
    };
    for (const Case c : {Case{1, 4}, Case{4, 1}, Case{3, 3}, Case{4, 2}, Case{4, 4}}) {
        Engine e;
        std::vector<GameObject*> zones, walls, runners, shots;
        auto make = [&](const std::string& name, Vector3 at, bool trigger, float width = 1) -> GameObject& {
            GameObject& go = e.CreateGameObject(name);
            go.transform().SetPosition(at);
            auto& box = go.AddComponent<BoxCollider>();
            box.size = {width, 1, 1};
            box.isTrigger = trigger;
            go.AddComponent<Listener>();
            return go;
        };
        // Still trigger zones and still walls in a row along x; runners (solid) and shots (triggers)
        // start beside the row and step onto it.
        for (int i = 0; i < c.still; ++i) {
            zones.push_back(&make("zone" + std::to_string(i), {10.0f * i, 0, 0}, true));
            walls.push_back(&make("wall" + std::to_string(i), {10.0f * i, 0, 20}, false));
            zones.back()->layer = i % 2 ? 5 : 0;
            walls.back()->layer = i % 2 ? 6 : 0;
        }
        for (int i = 0; i < c.moving; ++i) {
            const float width = i % 2 ? 9.0f : 1.0f;
            runners.push_back(&make("runner" + std::to_string(i), {10.0f * i, 0, -5}, false, width));
            shots.push_back(&make("shot" + std::to_string(i), {10.0f * i, 0, 15}, true, width));
        }
        for (int k = 0; k < 3; ++k) e.Step(0.02f);  // the row is still from here on
        for (int k = 0; k < 5; ++k) {
            for (GameObject* r : runners) r->transform().Translate({0, 0, 1});
            for (GameObject* s : shots) s->transform().Translate({0, 0, 1});
            e.Step(0.02f);
        }
        const int both = std::min(c.still, c.moving);
        for (int i = 0; i < c.still; ++i) {
            const std::vector<std::string> want = i < both ? Names{"runner" + std::to_string(i)} : Names{};
            EXPECT_EQ(Heard(*zones[static_cast<std::size_t>(i)]), want) << c.still << " still, " << c.moving;
            const std::vector<std::string> hit = i < both ? Names{"shot" + std::to_string(i)} : Names{};
            EXPECT_EQ(Heard(*walls[static_cast<std::size_t>(i)]), hit) << c.still << " still, " << c.moving;
        }
    }
}

// What is kept of still colliders holds while the same colliders stand still; one that moves and comes
// to rest elsewhere is found where it now stands, not where it stood.
TEST_F(Triggers, AZoneMovedAndAtRestAgainIsMetWhereItNowStands) {
    std::vector<GameObject*> zones;
    for (int i = 0; i < 4; ++i) zones.push_back(&Box("zone" + std::to_string(i), {10.0f * i, 1, 0}, {2, 2, 2}, true));
    GameObject& runner = Sphere("runner", {0, 1, -6}, 0.5f, false);
    for (int k = 0; k < 3; ++k) Step();
    zones[0]->transform().SetPosition({100, 1, 0});
    for (int k = 0; k < 3; ++k) Step();
    // Through where zone0 stood, then into where it stands.
    for (const float x : {0.0f, 100.0f}) {
        runner.transform().SetPosition({x, 1, -6});
        Step();
        for (int k = 0; k < 6; ++k) {
            runner.transform().Translate({0, 0, 1});
            Step();
        }
    }
    EXPECT_EQ(Heard(runner), Names{"zone0"});
    EXPECT_EQ(Heard(*zones[0]), Names{"runner"});
}

// The moving ones are read against the still ones along the way they spread, down the road whichever
// way it runs: a still zone that starts far behind them but reaches them is met, as are short ones
// ahead, and one far ahead is not. A runner far down the road among a row of posts makes the runners
// few for the stretch they span, and each is looked up on its own.
TEST_F(Triggers, MovingCollidersMeetStillOnesThatReachThemAlongEitherAxis) {
    for (const bool alongZ : {false, true}) {
        Engine e;
        // `along` down the road, `across` it.
        auto at = [&](float along, float across) {
            return alongZ ? Vector3{across, 1, along} : Vector3{along, 1, across};
        };
        auto zone = [&](const std::string& name, float from, float to) -> GameObject& {
            GameObject& go = e.CreateGameObject(name);
            go.transform().SetPosition(at(0.5f * (from + to), 0));
            auto& box = go.AddComponent<BoxCollider>();
            box.size = alongZ ? Vector3{2, 2, to - from} : Vector3{to - from, 2, 2};
            box.isTrigger = true;
            go.AddComponent<Listener>();
            return go;
        };
        GameObject& longZone = zone("long", 0, 60);
        for (int k = 1; k <= 5; ++k) zone("zone" + std::to_string(10 * k), 10.0f * k - 1, 10.0f * k + 1);
        for (int post = 100; post <= 220; post += 2)
            zone("post" + std::to_string(post), static_cast<float>(post) - 0.25f, static_cast<float>(post) + 0.25f);
        std::vector<GameObject*> runners;
        for (const float along : {35.0f, 42.0f, 214.9f}) {
            GameObject& go = e.CreateGameObject("runner" + std::to_string(static_cast<int>(along)));
            go.transform().SetPosition(at(along, 20));  // beside the road while the zones come to rest
            go.AddComponent<SphereCollider>().radius = 0.5f;
            go.AddComponent<Listener>();
            runners.push_back(&go);
        }
        for (int k = 0; k < 3; ++k) e.Step(0.02f);
        for (GameObject* r : runners)
            r->transform().SetPosition(at(alongZ ? r->transform().position().z : r->transform().position().x, 0));
        e.Step(0.02f);
        for (int k = 0; k < 6; ++k) {
            for (GameObject* r : runners) r->transform().Translate(at(1, 0) - Vector3{0, 1, 0});
            e.Step(0.02f);
        }
        EXPECT_EQ(Heard(*runners[0]), (Names{"long", "zone40"})) << (alongZ ? "along z" : "along x");
        EXPECT_EQ(Heard(*runners[1]), Names{"long"}) << (alongZ ? "along z" : "along x");
        EXPECT_EQ(Heard(*runners[2]), (Names{"post216", "post218", "post220"})) << (alongZ ? "along z" : "along x");
        // The short zones lie inside the long one from the first step.
        EXPECT_EQ(Heard(longZone), (Names{"zone10", "zone20", "zone30", "zone40", "zone50", "runner35", "runner42"}))
            << (alongZ ? "along z" : "along x");
    }
}

// Two colliders standing still on one body: they meet only while the body is off. Each switch must be
// seen though neither collider moved, however many steps ago they last stood the same way.
TEST_F(Triggers, CollidersOnABodySwitchedOffAndOnMeetEachTimeItIsOff) {
    GameObject& holder = engine.CreateGameObject("holder");
    auto& body = holder.AddComponent<Rigidbody>();
    body.isKinematic = true;
    GameObject& zone = Box("zone", {0, 1, 0}, {2, 2, 2}, true);
    GameObject& ball = Sphere("ball", {0.5f, 1, 0}, 0.5f, false);
    zone.transform().SetParent(&holder.transform());
    ball.transform().SetParent(&holder.transform());
    for (const bool on : {true, false, true, false, true, true, false}) {
        body.SetEnabled(on);
        Step();
        Step();
    }
    EXPECT_EQ(Heard(zone), (Names{"ball", "ball", "ball"}));
    EXPECT_EQ(Heard(ball), (Names{"zone", "zone", "zone"}));
}

TEST_F(Triggers, ComponentsWithoutTheHookArePassedOverWhileListenersStillHear) {
    // The colliders show on the first entries that they do not listen; objects made after that, with
    // more listeners than the few held on the stack, still have every listener called.
    GameObject& gate = Box("gate", {0, 1, 0}, {6, 2, 2}, true);
    GameObject& first = Sphere("first", {0, 1, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Heard(gate), Names{"first"});
    EXPECT_EQ(Heard(first), Names{"gate"});

    GameObject& crowded = Sphere("crowded", {2, 1, 0}, 0.5f, false);
    std::vector<Listener*> listeners{crowded.GetComponent<Listener>()};
    for (int i = 0; i < 9; ++i) listeners.push_back(&crowded.AddComponent<Listener>());
    auto& far = crowded.AddComponent<BoxCollider>();  // a second collider of a known type, away from all
    far.center = {0, 50, 0};
    Step();
    EXPECT_EQ(Heard(gate), (Names{"first", "crowded"}));
    for (const Listener* l : listeners) EXPECT_EQ(l->heard, Names{"gate"});
}

}  // namespace

// One fixed step of the physics world in a level-like scene: a crowd of capsules pulled 15% toward
// its centre every step (the pull the crowd code applies), small trigger projectiles flying down the
// road and enemy boxes standing on it. The mix is 1,000 : 500 : 100, scaled to the total collider
// count. Only the world's step is timed; the game-side moves between steps are not. Then the trigger
// search of a firing crowd on a level's road, with and without the layers a level ignores.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "combat/CombatLayers.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

using engine::Vector3;

struct Scene {
    engine::Engine engine;
    engine::PhysicsWorld& world = engine.GetSystem<engine::PhysicsWorld>();
    engine::GameObject* centre = nullptr;
    std::vector<engine::Transform*> members, shots;

    explicit Scene(int total) {
        const int crowd = total * 1000 / 1600, projectiles = total * 500 / 1600, enemies = total - crowd - projectiles;
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> unit(0, 1);
        centre = &engine.CreateGameObject("crowd");
        centre->layer = kCrowdCentreLayer;
        for (int i = 0; i < crowd; ++i) {
            engine::GameObject& m = engine.CreateGameObject("member");
            m.tag = "Player";
            m.transform().SetParent(&centre->transform(), false);
            const float a = unit(rng) * 2 * engine::Mathf::PI;
            m.transform().localPosition = {1.5f * std::cos(a), 0, 1.5f * std::sin(a)};
            auto& cap = m.AddComponent<engine::CapsuleCollider>();
            cap.radius = 0.3f;
            cap.height = 1.8f;
            cap.center = {0, 0.9f, 0};
            m.AddComponent<engine::Rigidbody>();
            members.push_back(&m.transform());
        }
        // The road ahead of the crowd: 8 wide, enemies from 30 to 150 units on.
        for (int i = 0; i < enemies; ++i) {
            engine::GameObject& e = engine.CreateGameObject("enemy");
            e.tag = "Enemy";
            e.transform().SetPosition({unit(rng) * 8 - 4, 0, 30 + unit(rng) * 120});
            auto& box = e.AddComponent<engine::BoxCollider>();
            box.size = {1, 2, 1};
            box.center = {0, 1, 0};
            e.AddComponent<engine::Rigidbody>().isKinematic = true;
        }
        for (int i = 0; i < projectiles; ++i) {
            engine::GameObject& p = engine.CreateGameObject("projectile");
            p.transform().SetPosition({unit(rng) * 8 - 4, 1, unit(rng) * 150});
            auto& s = p.AddComponent<engine::SphereCollider>();
            s.radius = 0.15f;
            s.isTrigger = true;
            shots.push_back(&p.transform());
        }
        for (int i = 0; i < 300; ++i) Step();  // the crowd settles
    }

    // What the game does between physics steps: the pull and the projectile flight.
    void Move() {
        const Vector3 c = centre->transform().position();
        for (engine::Transform* t : members) t->SetPosition(Vector3::Lerp(t->position(), {c.x, 0, c.z}, 0.15f));
        for (engine::Transform* t : shots) {
            Vector3 p = t->position();
            p.z = p.z > 150 ? p.z - 150 : p.z + 0.5f;
            t->SetPosition(p);
        }
    }
    void Step() {
        Move();
        world.OnFixedStep(0.02f);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    Scene scene(total);
    double seconds = 0, passes = 0, contacts = 0, searches = 0, entered = 0;
    for (auto _ : state) {
        scene.Move();
        const auto start = std::chrono::steady_clock::now();
        scene.world.OnFixedStep(0.02f);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
        const auto& s = scene.world.lastStep();
        passes += s.separationPasses;
        contacts += s.contactPairs;
        searches += s.contactSearches;
        entered += s.entered;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["colliders"] = scene.world.colliderCount();
    state.counters["ns_per_collider"] = seconds / n / total * 1e9;
    state.counters["passes"] = passes / n;
    state.counters["contacts"] = contacts / n;
    state.counters["searches"] = searches / n;
    state.counters["entries"] = entered / n;
    state.SetComplexityN(total);
}
// 1,600 is the unscaled mix: 1,000 crowd members.
BENCHMARK(BM_PhysicsStep)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(1600)
    ->Arg(4000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// The trigger search at a level's scale, as a firing crowd meets it: 40 members (capsules on bodies)
// under a moving crowd-centre trigger run down a road of 20 enemies, each a hit box and three 40-wide
// wake volumes standing ahead of it, and 10 gate triggers; two members fire each step, so about 80
// shots fly in streams that touch one another and pass through the members and the volumes. With the
// argument 1 the world ignores the layer pairs a level ignores (IgnoreHarmlessLayerPairs, on the
// game's own layers: those in which neither side acts on the other); with 0 every pair meets. Only
// the world's step is timed.
struct RoadScene {
    static constexpr float kRoadLength = 220, kRun = 0.2f, kShotSpeed = 0.5f;
    static constexpr int kShotLife = 40;

    engine::Engine engine;
    engine::PhysicsWorld& world = engine.GetSystem<engine::PhysicsWorld>();
    engine::GameObject* centre = nullptr;
    std::vector<engine::Transform*> members;
    std::vector<engine::Transform*> shots;
    std::vector<int> age;
    int next = 0, step = 0;

    explicit RoadScene(bool filtered) {
        if (filtered) IgnoreHarmlessLayerPairs();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0, 1);
        centre = &engine.CreateGameObject("crowd");
        centre->layer = kCrowdCentreLayer;
        auto& centreBox = centre->AddComponent<engine::BoxCollider>();
        centreBox.isTrigger = true;
        centreBox.size = {1, 2, 1};
        for (int i = 0; i < 40; ++i) {
            engine::GameObject& m = engine.CreateGameObject("member");
            m.layer = kMemberLayer;
            m.transform().SetParent(&centre->transform(), false);
            const float a = static_cast<float>(i) * 2.4f, r = 0.35f * std::sqrt(static_cast<float>(i));
            m.transform().localPosition = {r * std::cos(a), 0, r * std::sin(a)};
            auto& cap = m.AddComponent<engine::CapsuleCollider>();
            cap.radius = 0.3f;
            cap.height = 1.8f;
            cap.center = {0, 0.9f, 0};
            m.AddComponent<engine::Rigidbody>().isKinematic = true;
            members.push_back(&m.transform());
        }
        for (int i = 0; i < 20; ++i) {
            engine::GameObject& e = engine.CreateGameObject("enemy");
            e.transform().SetPosition({unit(rng) * 6 - 3, 0, 20 + unit(rng) * (kRoadLength - 40)});
            auto& box = e.AddComponent<engine::BoxCollider>();
            box.isTrigger = true;
            box.size = {1.4f, 2, 1};
            box.center = {0, 1, 0};
            for (const float ahead : {-5.0f, -10.0f, -15.0f}) {
                engine::GameObject& w = engine.CreateGameObject("wake");
                w.layer = kEnemyWakeLayer;
                w.transform().SetParent(&e.transform(), false);
                w.transform().localPosition = {0, 1, ahead};
                auto& volume = w.AddComponent<engine::BoxCollider>();
                volume.isTrigger = true;
                volume.size = {40, 3, 1};
            }
        }
        for (int i = 0; i < 10; ++i) {
            engine::GameObject& g = engine.CreateGameObject("gate");
            g.transform().SetPosition({0, 0, 15 + static_cast<float>(i) * 20});
            auto& box = g.AddComponent<engine::BoxCollider>();
            box.isTrigger = true;
            box.size = {8, 3, 0.5f};
        }
        for (int i = 0; i < kShotLife * 2; ++i) {
            engine::GameObject& p = engine.CreateGameObject("shot");
            p.layer = kShotLayer;
            auto& ball = p.AddComponent<engine::SphereCollider>();
            ball.isTrigger = true;
            ball.radius = 0.3f;
            p.SetActive(false);
            shots.push_back(&p.transform());
            age.push_back(0);
        }
        for (int i = 0; i < 2 * kShotLife; ++i) Step();  // shots in the air
    }

    // What the game does between physics steps: the run, the volley and the shots' flight.
    void Move() {
        Vector3 c = centre->transform().position();
        c.z = c.z > kRoadLength ? 0 : c.z + kRun;
        centre->transform().SetPosition(c);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            engine::GameObject& go = shots[i]->gameObject();
            if (!go.activeSelf()) continue;
            if (++age[i] > kShotLife) {
                go.SetActive(false);
                continue;
            }
            shots[i]->Translate({0, 0, kShotSpeed}, engine::Space::World);
        }
        for (int k = 0; k < 2; ++k) {
            const std::size_t i = static_cast<std::size_t>(next++ % static_cast<int>(shots.size()));
            shots[i]->SetPosition(members[static_cast<std::size_t>(step * 7 + k * 13) % members.size()]->position() +
                                  Vector3{0, 1, 0.4f});
            shots[i]->gameObject().SetActive(true);
            age[i] = 0;
        }
        ++step;
    }
    void Step() {
        Move();
        world.OnFixedStep(0.02f);
    }
};

void BM_TriggerSearchOnARoad(benchmark::State& state) {
    RoadScene scene(state.range(0) != 0);
    double pairs = 0, entered = 0, colliders = 0;
    for (auto _ : state) {
        scene.Move();
        const auto start = std::chrono::steady_clock::now();
        scene.world.OnFixedStep(0.02f);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const auto& s = scene.world.lastStep();
        pairs += s.triggerPairs;
        entered += s.entered;
        colliders += s.colliders;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["colliders"] = colliders / n;
    state.counters["trigger_pairs"] = pairs / n;
    state.counters["entries"] = entered / n;
}
BENCHMARK(BM_TriggerSearchOnARoad)->ArgName("filtered")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

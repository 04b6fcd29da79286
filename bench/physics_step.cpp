// One fixed step of the physics world in a level-like scene: a crowd of capsules pulled 15% toward
// its centre every step (the pull the crowd code applies), small trigger projectiles flying down the
// road and enemy boxes standing on it. The mix is 1,000 : 500 : 100, scaled to the total collider
// count. Only the world's step is timed; the game-side moves between steps are not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();

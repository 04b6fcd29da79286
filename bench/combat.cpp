// A crowd of N firing at enemies for 60 simulated seconds: the crowd runs a long straight road lined
// with rows of tough enemies, every member shooting its age's rifle (a straight shot every 0.8 s) from
// the shot pool, the enemies taking the hits, flashing, showing their numbers and dying. Reported: shots
// fired a simulated second, shots taken back from the pool while still flying, enemies killed and wall
// time per simulated second.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"

#include "combat/EnemyBase.h"

#include "content/Catalogue.h"
#include "content/LevelBuilder.h"
#include "crowd/Spawner.h"
#include "crowd/TarnwickPoolManager.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "presentation/SoundManager.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 8;
constexpr int kSeconds = 60;

void BM_CrowdFiresAtEnemies(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    static const auto catalogue = content::LoadCatalogue([](const std::string& relative) {
        return engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/" + relative);
    });
    content::SetActiveCatalogue(catalogue);
    long long fired = 0, recycled = 0;
    int killed = 0, reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e;
        const content::LevelData level = bench::FiringCrowdLevel(members, kSpeed);
        bench::LoadUncappedLevel(e, level, kFrame);
        long long shots = 0;
        int key = 0;
        SoundManager::onFire.get().Add(&key, [&shots] { ++shots; });
        GameControl::I().BeforeStartButton();
        const int before = static_cast<int>(e.FindObjectsOfType<EnemyBase>().size());
        state.ResumeTiming();
        for (int frame = 0; frame < 60 * kSeconds; ++frame) e.Step(kFrame);
        state.PauseTiming();
        fired = shots;
        Pool* pool = TarnwickPoolManager::I().GetPool("projectiles");
        recycled = pool ? pool->recycledInUse : 0;
        int alive = 0;
        for (const EnemyBase* enemy : e.FindObjectsOfType<EnemyBase>()) alive += !enemy->isDead();
        killed = before - alive;
        reached = Spawner::I().GetCount();
        SoundManager::onFire.get().Remove(&key);
        state.ResumeTiming();
    }
    state.counters["members_end"] = reached;
    state.counters["shots_per_s"] = static_cast<double>(fired) / kSeconds;
    state.counters["recycled_in_flight"] = static_cast<double>(recycled);
    state.counters["killed"] = killed;
    state.counters["per_sim_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdFiresAtEnemies)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

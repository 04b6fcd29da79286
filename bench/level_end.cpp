// A whole shipped level (the last, 18) played as its script plays it, with the crowd held at 300
// members from the start: the gates, the road's enemies, the traps and barrels, the run to the finish
// and the fight with the formation there, to the win. Reported: simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <string>

#include "content/Catalogue.h"
#include "content/LevelBuilder.h"
#include "content/LevelFile.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Files.h"

namespace {

constexpr float kFrame = 1.0f / 60;

void BM_ShippedLevelWithFormation(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::string assets = ERACROWD_ASSETS_DIR;
    // The catalogue first, as the game loads it: the level names its enemies and weapons.
    content::SetActiveCatalogue(content::LoadCatalogue(
        [&assets](const std::string& relative) { return engine::ReadTextFile(assets + "/" + relative); }));
    const content::LevelData level =
        content::ParseLevel(engine::ReadTextFile(assets + "/levels/18.json"), "levels/18.json");
    double simulated = 0;
    int standing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e;
        e.SetBuildList({{"Start", nullptr}, {"Level", [&level, members] {
                                                 auto parts = content::BuildLevelScene(level, {.appWide = true});
                                                 // Past the game's ceiling on purpose: the benchmark measures the
                                                 // engine at this size.
                                                 parts.spawner->maxCount = 1 << 20;
                                             }}});
        e.LoadSceneImmediate(1);
        e.Step(kFrame);
        Spawner::I().AddNewStack(members - Spawner::I().GetCount());
        GameControl::I().BeforeStartButton();
        state.ResumeTiming();
        // Down the middle to the finish and through the fight, or until the level is decided.
        int frames = 0;
        for (; frames < 60 * 90; ++frames) {
            e.Step(kFrame);
            if (GameControl::I().isLevelEnded) break;
        }
        state.PauseTiming();
        simulated += frames * kFrame;
        standing = Spawner::I().GetCount();
        state.ResumeTiming();
    }
    state.counters["members_left"] = standing;
    state.counters["sim_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ShippedLevelWithFormation)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

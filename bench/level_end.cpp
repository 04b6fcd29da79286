// A whole shipped level (16, the last without a bridge a crowd this size could not cross) played with its script's
// moves (the careful player's drags), with the crowd at 300 members from the start: the gates, the road's enemies, the
// traps and barrels, the run to the finish and the fight with the formation there, until the level is decided.
// Reported: simulated seconds per second of the process's time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "content/Catalogue.h"
#include "content/LevelBuilder.h"
#include "content/LevelFile.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"

namespace {

constexpr float kFrame = 1.0f / 60;
const engine::Vector2 kCentre{540, 960};

long FramesFor(double seconds) { return std::lround(seconds * 60.0); }

// The script's waits and drags, on the script's clock (its tap is the start of the run).
void Replay(engine::Engine& e, const std::string& script) {
    auto& input = engine::Input::Current();
    std::istringstream lines(script);
    std::string verb;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (!(words >> verb) || verb[0] == '#') continue;
        if (GameControl::I().isLevelEnded) return;
        if (verb == "wait") {
            double s = 0;
            words >> s;
            for (long i = 0; i < FramesFor(s) && !GameControl::I().isLevelEnded; ++i) e.Step(kFrame);
        } else if (verb == "tap") {
            GameControl::I().BeforeStartButton();
            e.Step(kFrame);
            e.Step(kFrame);
        } else if (verb == "drag") {
            float dx = 0;
            double s = 0;
            words >> dx >> s;
            input.FingerDown(0, kCentre);
            e.Step(kFrame);
            const long steps = std::max(1L, FramesFor(s));
            for (long i = 1; i <= steps; ++i) {
                input.FingerMove(0, {kCentre.x + dx * static_cast<float>(i) / static_cast<float>(steps), kCentre.y});
                e.Step(kFrame);
            }
            input.FingerUp(0, {kCentre.x + dx, kCentre.y});
            e.Step(kFrame);
        }
    }
}

void BM_ShippedLevelWithFormation(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::string assets = ERACROWD_ASSETS_DIR;
    // The catalogue first, as the game loads it: the level names its enemies and weapons.
    content::SetActiveCatalogue(content::LoadCatalogue(
        [&assets](const std::string& relative) { return engine::ReadTextFile(assets + "/" + relative); }));
    const content::LevelData level =
        content::ParseLevel(engine::ReadTextFile(assets + "/levels/16.json"), "levels/16.json");
    const std::string script = engine::ReadTextFile(assets + "/../tests/e2e/scripts/levels/16.txt");
    double simulated = 0;
    int standing = 0;
    bool won = false;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e;
        e.SetBuildList({{"Start", nullptr}, {"Level", [&level] {
                                                 auto parts = content::BuildLevelScene(level, {.appWide = true});
                                                 // Past the game's ceiling on purpose: the benchmark measures the
                                                 // engine at this size.
                                                 parts.spawner->maxCount = 1 << 20;
                                             }}});
        e.LoadSceneImmediate(1);
        e.Step(kFrame);
        Spawner::I().AddNewStack(members - Spawner::I().GetCount());
        const double start = e.time().unscaledTime;
        state.ResumeTiming();
        Replay(e, script);
        state.PauseTiming();
        simulated += e.time().unscaledTime - start;
        standing = Spawner::I().GetCount();
        won = GameControl::I().isWinPending();
        state.ResumeTiming();
    }
    state.counters["members_left"] = standing;
    state.counters["won"] = won ? 1 : 0;
    state.counters["sim_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ShippedLevelWithFormation)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

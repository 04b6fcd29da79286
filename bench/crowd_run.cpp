// A level's run: 60 simulated seconds of the crowd running down a road with two corners, through
// gates, with the crowd grown to N members early on (steering, road-edge rules, the pull to the centre,
// settling, member physics and triggers, the bodies' routines). Reported: wall time per simulated second.
// Sizes past the game's ceiling of 150 members measure how the engine scales.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"

#include "content/LevelBuilder.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Input.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 8;

content::GateRowDef Row(float at, Gate::GateType type, int value) {
    content::GateDef gate;
    gate.type = type;
    gate.value = value;  // Add for both kinds; time gates count in years
    return content::GateRowDef{at, {gate}};
}

// The level: a 560-unit road with two corners and gates, built as the game builds it; `members` is
// reached through an Add gate 2 s into the run.
content::LevelData Level(int members) {
    content::LevelData level;
    level.forwardSpeed = kSpeed;
    level.startingYear = 100;
    content::RoadDef road;
    road.pieces = {RoadPiece::Straight(200), RoadPiece::Corner(MovementController::Direction::Right),
                   RoadPiece::Straight(150), RoadPiece::Corner(MovementController::Direction::Left),
                   RoadPiece::Straight(200)};
    content::CourseDef& course = level.course;
    course.measure = RoadMeasure::Of(road.pieces, road.width, kSpeed);
    course.road = road;
    course.gates.push_back(Row(16, Gate::GateType::Math, members - 1));
    for (float d = 60; d < 460; d += 40) {
        course.gates.push_back(Row(d, Gate::GateType::Time, 25));      // years up
        course.gates.push_back(Row(d + 20, Gate::GateType::Math, 1));  // one more member each time
    }
    // Past where 60 s of running reach.
    course.stopShootingAt = course.measure.length - 8;
    course.finishAt = course.measure.length - 4;
    return level;
}

void BM_CrowdRun(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    int reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e;
        const content::LevelData level = Level(members);
        bench::LoadUncappedLevel(e, level, kFrame);
        GameControl::I().BeforeStartButton();
        engine::Input& input = engine::Input::Current();
        input.FingerDown(0, {540, 900});
        state.ResumeTiming();
        for (int frame = 0; frame < 60 * 60; ++frame) {
            // A finger sweeping left and right across the screen.
            const float phase = static_cast<float>(frame % 240) / 240.0f;
            input.FingerMove(0, {540 + 300 * (phase < 0.5f ? phase : 1 - phase) - 75, 900});
            e.Step(kFrame);
        }
        state.PauseTiming();
        reached = Spawner::I().GetCount();
        state.ResumeTiming();
    }
    state.counters["members"] = reached;
    state.counters["per_sim_second"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdRun)->Arg(50)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

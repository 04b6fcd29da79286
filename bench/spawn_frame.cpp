// A gate that doubles the crowd: a level built as the game builds it, with the shipped catalogue's
// members, the crowd grown to N by a first gate, then a second gate adds N more. Measured, headless,
// one frame at a time: the frame in which the second gate's members join, and the worst frame of the
// second after it (the pushes that spread the newcomers out). Printed for N = 200, 1,000 and 4,000 with the cost per
// joining member, which stays flat when joining costs the same whatever the crowd's size. Then the year: a crowd of N
// passes a time gate into a later age and another back into the first, holding its fire, and the
// frames in which every body changes its model are measured (the way back takes the models the first
// change left).
//
//   bench_spawn_frame [largest N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BenchLevel.h"

#include "content/Catalogue.h"
#include "content/LevelBuilder.h"
#include "content/LevelFile.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "evolution/Gate.h"
#include "evolution/YearManager.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Physics.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 8;

content::GateRowDef Row(float at, int value) {
    content::GateDef gate;
    gate.type = Gate::GateType::Math;
    gate.value = value;  // Add
    return content::GateRowDef{at, {gate}};
}

content::GateRowDef YearRow(float at, int years) {
    content::GateDef gate;
    gate.type = Gate::GateType::Time;
    gate.unit = Gate::TimeGateType::Year;
    gate.yearOperation = years >= 0 ? Gate::YearOperation::Add : Gate::YearOperation::Subtract;
    gate.value = years >= 0 ? years : -years;
    return content::GateRowDef{at, {gate}};
}

content::LevelData Level(int members) {
    content::LevelData level;
    level.forwardSpeed = kSpeed;
    level.startingYear = 100;
    content::RoadDef road;
    road.pieces = {RoadPiece::Straight(300)};
    content::CourseDef& course = level.course;
    course.measure = RoadMeasure::Of(road.pieces, road.width, kSpeed);
    course.road = road;
    course.gates.push_back(Row(16, members - 1));
    course.gates.push_back(Row(48, members));
    course.stopShootingAt = course.measure.length - 8;
    course.finishAt = course.measure.length - 4;
    return level;
}

// Where one frame's time went: the engine's phases, the physics step split from the trigger hooks it
// called (a gate's members are made in one of those).
struct FrameRow {
    int after = 0;  // frames after the join (0: the join frame)
    double ms = 0, physics = 0, hooks = 0, starts = 0, update = 0, afterUpdate = 0, rest = 0;
    long faults = 0;  // fresh pages first touched in the frame (each a trip to the kernel)
};

long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

FrameRow Breakdown(engine::Engine& e, int after, double ms, long faults) {
    const engine::FrameTimes& f = e.lastFrame();
    FrameRow r;
    r.after = after;
    r.ms = ms;
    r.faults = faults;
    r.hooks = f.fixedSteps > 0 ? e.FindSystem<engine::PhysicsWorld>()->lastStep().hooksMs : 0;
    r.physics = f.fixedSystems - r.hooks;
    r.starts = f.starts;
    r.update = f.fixedUpdate + f.update + f.routines;
    r.afterUpdate = f.afterUpdate;
    r.rest = ms - r.physics - r.hooks - r.starts - r.update - r.afterUpdate;
    return r;
}

struct Result {
    double joinMs = 0, worstAfterMs = 0, firstJoinMs = 0;
    int reached = 0;
    bool joined = false;           // the second gate's members came, to a crowd of N
    std::vector<FrameRow> frames;  // the join frame, then each frame after it
};

Result Run(int members) {
    engine::EngineConfig config;
    config.timeFrames = true;  // the breakdown below reads each frame's phases
    engine::Engine e(config);
    const content::LevelData level = Level(members);
    bench::LoadUncappedLevel(e, level, kFrame);
    GameControl::I().BeforeStartButton();
    Result r;
    int count = Spawner::I().GetCount();
    int joinedAt = -1;
    for (int frame = 0; frame < 60 * 9; ++frame) {
        const long faultsBefore = MinorFaults();
        const auto start = std::chrono::steady_clock::now();
        e.Step(kFrame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const long faults = MinorFaults() - faultsBefore;
        const int now = Spawner::I().GetCount();
        if (now > count && count < members) r.firstJoinMs = ms;
        if (now > count && count >= members && joinedAt < 0) {
            joinedAt = frame;
            r.joined = true;
            r.joinMs = ms;
            r.frames.push_back(Breakdown(e, 0, ms, faults));
        } else if (joinedAt >= 0 && frame <= joinedAt + 60) {
            r.worstAfterMs = std::max(r.worstAfterMs, ms);
            r.frames.push_back(Breakdown(e, frame - joinedAt, ms, faults));
        }
        count = now;
    }
    r.reached = count;
    return r;
}

struct AgeResult {
    double forwardMs = 0, backMs = 0, worstAfterMs = 0;
    int members = 0, changes = 0;
};

// A crowd of N through a gate into a later age, then through one back into the first.
AgeResult RunAges(int members) {
    engine::Engine e;
    content::LevelData level = Level(members);
    level.course.gates.pop_back();
    level.course.gates.push_back(YearRow(48, 600));
    level.course.gates.push_back(YearRow(80, -600));
    bench::LoadUncappedLevel(e, level, kFrame);
    GameControl::I().BeforeStartButton();
    // The crowd holds its fire: its volleys come in step every interval and would land in a
    // change's frame or not by the gates' spacing alone.
    BodyManager::I().StopShooting();
    AgeResult r;
    YearManager::Age age = YearManager::I().currentAge;
    int lastChange = -1;
    for (int frame = 0; frame < 60 * 12 && r.changes < 2; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        e.Step(kFrame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const YearManager::Age now = YearManager::I().currentAge;
        if (now != age) {
            (r.changes == 0 ? r.forwardMs : r.backMs) = ms;
            r.members = Spawner::I().GetCount();
            ++r.changes;
            lastChange = frame;
        } else if (lastChange >= 0 && frame <= lastChange + 30) {
            r.worstAfterMs = std::max(r.worstAfterMs, ms);
        }
        age = now;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 4000;
    // The shipped members: their models and weapons come from the catalogue, as in the game.
    content::SetActiveCatalogue(content::LoadCatalogue([](const std::string& relative) {
        return engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/" + relative);
    }));
    std::printf("A gate adding N members to a crowd of N, headless, 60 frames a second (a frame is 16.7 ms)\n\n");
    std::printf("%6s %8s %14s %16s %18s %20s\n", "N", "reached", "join frame ms", "worst after ms", "join us/member",
                "first gate (1->N) ms");
    std::vector<std::pair<int, std::vector<FrameRow>>> joins;
    for (const int n : {200, 1000, 4000}) {
        if (n > largest) continue;
        const Result r = Run(n);
        if (r.joined)
            std::printf("%6d %8d %14.2f %16.2f %18.2f %20.2f\n", n, r.reached, r.joinMs, r.worstAfterMs,
                        r.joinMs * 1000 / n, r.firstJoinMs);
        else  // a crowd that lost members on the way never meets the second gate at N
            std::printf("%6d %8d %14s %16s %18s %20s   (the crowd was below N at the second gate)\n", n, r.reached, "-",
                        "-", "-", "-");
        std::fflush(stdout);
        if (r.joined) joins.emplace_back(n, r.frames);
    }
    std::printf(
        "\nWhere the join frame and the three worst frames after it went, ms: the physics step without the\n"
        "trigger hooks it called (a gate's members are made in one), the starts of new components,\n"
        "update (fixed, frame, routines), after-update (tweens, particles, animators), the rest; and the\n"
        "fresh memory pages first touched in the frame (a trip to the kernel each)\n\n");
    std::printf("%6s %6s %8s %8s %8s %8s %8s %8s %8s %8s\n", "N", "frame", "total", "physics", "hooks", "starts",
                "update", "after", "rest", "faults");
    for (auto& [n, frames] : joins) {
        std::vector<FrameRow> shown(frames.begin(), frames.begin() + 1);
        std::vector<FrameRow> after(frames.begin() + 1, frames.end());
        std::sort(after.begin(), after.end(), [](const FrameRow& a, const FrameRow& b) { return a.ms > b.ms; });
        shown.insert(shown.end(), after.begin(), after.begin() + std::min<std::size_t>(3, after.size()));
        for (const FrameRow& f : shown)
            std::printf("%6d %6s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8ld\n", n,
                        f.after == 0 ? "join" : ("+" + std::to_string(f.after)).c_str(), f.ms, f.physics, f.hooks,
                        f.starts, f.update, f.afterUpdate, f.rest, f.faults);
    }
    std::printf(
        "\nA crowd of N, holding its fire, through a time gate into a later age, then one back into the first\n\n");
    std::printf("%6s %8s %8s %20s %18s %16s\n", "N", "members", "changes", "to later age ms", "back again ms",
                "worst after ms");
    for (const int n : {200, 1000, 4000}) {
        if (n > largest) continue;
        const AgeResult r = RunAges(n);
        std::printf("%6d %8d %8d %20.2f %18.2f %16.2f\n", n, r.members, r.changes, r.forwardMs, r.backMs,
                    r.worstAfterMs);
        std::fflush(stdout);
    }
    return 0;
}

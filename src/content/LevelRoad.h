#pragma once
// The road of a level file and everything placed on it by distance: the road's pieces, gate rows,
// upgrade gates, bridges, the stop-shooting mark and the finish line. Distances run along the road
// follower's path from the start (the crowd's path when it keeps to the centre line), so a corner's
// turn counts with the length of its arc. docs/levels.md describes the members.
#include <optional>
#include <string>
#include <vector>

#include "content/HazardCourse.h"
#include "crowd/RoadBuilder.h"
#include "crowd/RoadMeasure.h"
#include "evolution/Gate.h"
#include "evolution/UpgradeGate.h"

namespace content {

namespace json_fields {
class Reader;
class Value;
}  // namespace json_fields

using ::RoadMeasure;

// Where a gate stands across the road: the whole width, or the left or right half.
enum class GateSide { Full, Left, Right };

struct GateDef {
    Gate::GateType type = Gate::GateType::Math;
    Gate::TimeGateType unit = Gate::TimeGateType::Year;
    Gate::MathOperation mathOperation = Gate::MathOperation::Add;
    Gate::YearOperation yearOperation = Gate::YearOperation::Add;
    Gate::DayOperation dayOperation = Gate::DayOperation::Add;
    int value = 0;
};

// One gate across the road, or two side by side (left, then right): the crowd takes one of them.
struct GateRowDef {
    float at = 0;
    std::vector<GateDef> gates;  // one (Full) or two (Left, Right)
};

struct UpgradeGateDef {
    float at = 0;
    GateSide side = GateSide::Full;
    UpgradeGate::Upgrades upgrade = UpgradeGate::Upgrades::FireRate;
    float multiplier = 1;
};

// A gap in the road, `length` long from `at`, crossed on a plank; crowd bodies off the plank fall. A
// moving plank slides 12 units toward world +x and back, 2 s each way, starting at `offset`.
struct BridgeDef {
    float at = 0;
    float length = 6;
    bool moving = false;
    float plankWidth = 4;
    // Where the plank's centre starts, from the road's centre line, positive to the crowd's right. A
    // moving plank starts on the side it slides away from (world +x is the right running Forward, the
    // left running Back): by default 6 off the centre line, so it sweeps across the road. A fixed
    // plank stands in the middle by default.
    float offset = 0;
};

// The road's shape, as the level file gives it.
struct RoadDef {
    float width = 10.0f;
    float kerbWidth = 0.6f;
    float kerbHeight = 0.4f;
    std::vector<RoadPiece> pieces;
    engine::Color surfaceColour{0.36f, 0.38f, 0.42f, 1};
    engine::Color turnColour{0.42f, 0.44f, 0.48f, 1};
    engine::Color kerbColour{0.92f, 0.92f, 0.9f, 1};
};

// Everything on the road. `road` is empty for a level without one (the crowd runs on open ground).
struct CourseDef {
    std::optional<RoadDef> road;
    RoadMeasure measure;
    std::vector<GateRowDef> gates;
    std::vector<UpgradeGateDef> upgradeGates;
    std::vector<BridgeDef> bridges;
    float stopShootingAt = 0;
    float finishAt = 0;
    int finishSpots = 100;  // level-end places for the members, in rows past the finish line
    HazardsDef hazards;     // the formation, traps, barrels, pits and pet pick-ups
};

// The finish's level-end places: rows of this many across, this far apart, from this far past the line.
inline constexpr int kSpotsPerRow = 10;
inline constexpr float kSpotSpacing = 0.9f;
inline constexpr float kSpotsFrom = 2.0f;
// How close to the start anything may stand: the crowd's box must not touch it before the run.
inline constexpr float kNearestToStart = 3.0f;

// Reads the road members of a level file's root object `doc` (each optional) and checks them against
// one another. Throws ContentError naming the file and member.
CourseDef ReadCourse(const json_fields::Reader& root, const json_fields::Value& doc, float forwardSpeed);

}  // namespace content

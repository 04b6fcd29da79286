#pragma once
// What stands in the crowd's way besides gates: the level-end formation, traps sprung by floor buttons,
// barrels, pits and pet pick-ups. Their level-file members, the reader's checks and the scene objects;
// docs/levels.md describes the members.
#include <optional>
#include <string>
#include <vector>

#include "combat/Obstacle.h"
#include "pets/PetType.h"

class LevelEndEnemyManager;
struct RoadLayout;
namespace engine {
class Transform;
}

namespace content {

namespace json_fields {
class Reader;
class Value;
}  // namespace json_fields
struct CourseDef;

// The formation at the road's end: three blocks of "C/R" (columns across, rows along), the basic block's
// first row at `at`, the boss block behind it, the rare block behind that.
struct FormationDef {
    float at = 0;
    std::string basic = "1/2", boss = "1/1", rare = "0/1";
    float bossOffset = 0, rareOffset = 0;  // from `at`, laid out by the reader
    float depth = 0;                       // from `at` to the last row
};

enum class TrapSide { Full, Left, Right };

struct TrapDef {
    ObstacleType type = ObstacleType::Spike;
    float at = 0;      // where the trap's deadly stretch begins
    float length = 4;  // along the road
    TrapSide side = TrapSide::Left;
    float buttonAt = 0;  // the floor button that springs it, before it
    TrapSide buttonSide = TrapSide::Full;
    ButtonType colour = ButtonType::Red;
};

struct BarrelDef {
    float at = 0;
    float offset = 0;  // right of the centre line
};

struct PitDef {
    float at = 0;
    float length = 4;
    float offset = 0;
    float width = 4;
};

struct PetPickupDef {
    float at = 0;
    float offset = 0;
    PetType type = PetType::Dragon;
};

struct HazardsDef {
    std::optional<FormationDef> formation;
    std::vector<TrapDef> traps;
    std::vector<BarrelDef> barrels;
    std::vector<PitDef> pits;
    std::vector<PetPickupDef> pets;
};

// The slowed runner speed of a sprung trap.
inline constexpr float kTrapSlowedSpeed = 5.0f;
// The finish area: formation columns at most this many across, the "EnemyFinish" line this far past the
// last level-end place.
inline constexpr int kFormationMaxColumns = 8;
inline constexpr float kEnemyFinishPastSpots = 3.0f;

// Reads "formation", "traps", "barrels", "pits" and "pets" of the level file's root `doc` into
// `course.hazards` and checks them against the road, the finish and one another.
void ReadHazards(const json_fields::Reader& root, const json_fields::Value& doc, CourseDef& course, float forwardSpeed);

// Builds them on the road; the formation manager is placed at the formation and given its templates.
void BuildHazards(const CourseDef& course, engine::Transform& root, const RoadLayout& road, float width,
                  float forwardSpeed, LevelEndEnemyManager* formation);

}  // namespace content

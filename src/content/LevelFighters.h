#pragma once
// What stands on a level's road to fight or join the crowd: enemies, allies waiting to be picked up and
// weapons lying on the road, each placed by distance along the road and by its offset from the centre
// line. docs/levels.md describes the members.
#include <string>
#include <vector>

namespace content {

namespace json_fields {
class Reader;
class Value;
}  // namespace json_fields
struct Catalogue;
struct CourseDef;
struct LevelData;

// A row of `count` enemies of one catalogue kind, `spacing` apart across the road, centred `offset` to
// the right of the centre line.
struct EnemyRowDef {
    float at = 0;
    std::string enemy;
    float offset = 0;
    int count = 1;
    float spacing = 1.6f;
};

// A row of strangers who join the crowd when a member touches them.
struct AllyRowDef {
    float at = 0;
    float offset = 0;
    int count = 1;
    float spacing = 1.2f;
};

struct WeaponPickUpDef {
    float at = 0;
    std::string weapon;
    float offset = 0;
};

struct FightersDef {
    std::vector<EnemyRowDef> enemies;
    std::vector<AllyRowDef> allies;
    std::vector<WeaponPickUpDef> weapons;
};

// Reads "enemies", "allies" and "weapons" of a level file's root `doc`, checked against the road of
// `course`. Throws ContentError naming the file and member.
FightersDef ReadFighters(const json_fields::Reader& root, const json_fields::Value& doc, const CourseDef& course);

// The catalogue names a level uses must exist: throws ContentError naming the member and the known names.
void CheckFighters(const LevelData& level, const Catalogue& catalogue);

}  // namespace content

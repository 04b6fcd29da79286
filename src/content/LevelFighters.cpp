/*
 * Turns the "enemies", "allies" and "weapons" lists of a level document into plain row records,
 * and reports bad entries under their place in that document. ReadFighters checks shape, number
 * ranges and the fit on the road, for which it needs the course already read. CheckFighters is a
 * separate pass over the finished level, because enemy and weapon names can only be judged against
 * a catalogue.
 */
#include "content/LevelFighters.h"

#include <fmt/format.h>

#include <cmath>

#include "content/Catalogue.h"
#include "content/JsonFields.h"
#include "content/LevelFile.h"
#include "content/LevelRoad.h"

namespace content {
namespace {

using json = json_fields::Value;
using json_fields::Reader;

// Caps "count" for enemies and allies alike. Twelve enemies at their closest spacing of 0.8 span
// 11 gaps, 8.8 across.
constexpr int kMostInARow = 12;

// Somewhere on the road between the start and the finish line, inside the road's width.
void Place(const Reader& e, const CourseDef& course, float at, float offset, float halfSpan) {
    // Both ends are allowed: a row exactly on the finish line passes.
    if (at < kNearestToStart || at > course.finishAt)
        e.Member("at").Fail(fmt::format("{} is off the stretch from {} to the finish line at {}", at, kNearestToStart,
                                        course.finishAt));
    const float half = course.road->width * 0.5f;
    // The absolute offset makes one test cover both edges. On a road 10 wide, a half-span of 4
    // leaves room for an offset of 1 either way; the small tolerance keeps float rounding from
    // refusing a row that just fits.
    if (std::fabs(offset) + halfSpan > half + 1e-4f)
        e.Member("offset").Fail(fmt::format("the row reaches {:.1f} from the centre line; the road is {} wide",
                                            std::fabs(offset) + halfSpan, course.road->width));
}

// Keeps the document's order, so an index into the result is also the index in the file;
// CheckFighters relies on that to point at the right entry. An empty array gives an empty list.
template <typename Def, typename F>
std::vector<Def> ReadList(const Reader& r, const json& v, F&& readOne) {
    r.RequireArray(v);
    std::vector<Def> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(readOne(r.Element(i), v[i]));
    return out;
}

}  // namespace

FightersDef ReadFighters(const Reader& root, const json& doc, const CourseDef& course) {
    FightersDef out;
    // Presence counts, not content: even an empty list asks for a road, while a level with none of
    // the three keys needs none.
    const bool any = doc.contains("enemies") || doc.contains("allies") || doc.contains("weapons");
    if (!any) return out;
    // Has to come before the lists are read, since Place uses the road's width without checking
    // the pointer.
    if (!course.road) root.Member("enemies").Fail("enemies, allies and weapons stand on a road: add \"road\"");
    if (doc.contains("enemies"))
        out.enemies =
            ReadList<EnemyRowDef>(root.Member("enemies"), doc["enemies"], [&](const Reader& e, const json& v) {
                e.RequireObject(v, {"at", "enemy", "offset", "count", "spacing"});
                EnemyRowDef row;
                if (!v.contains("at") || !v.contains("enemy")) e.Fail("an enemy row needs \"at\" and \"enemy\"");
                row.at = e.Member("at").Float(v["at"], 0, 100000);
                row.enemy = e.Member("enemy").String(v["enemy"], false);
                if (v.contains("offset")) row.offset = e.Member("offset").Float(v["offset"], -50, 50);
                if (v.contains("count")) row.count = e.Member("count").Int(v["count"], 1, kMostInARow);
                if (v.contains("spacing")) row.spacing = e.Member("spacing").Float(v["spacing"], 0.8f, 10);
                // Comes after the optional fields, so defaults are checked too. Five enemies 2
                // apart have four gaps, so they reach 4 to each side; a single one reaches 0 and
                // only its offset counts.
                Place(e, course, row.at, row.offset, (row.count - 1) * row.spacing * 0.5f);
                return row;
            });
    if (doc.contains("allies"))
        out.allies = ReadList<AllyRowDef>(root.Member("allies"), doc["allies"], [&](const Reader& e, const json& v) {
            e.RequireObject(v, {"at", "offset", "count", "spacing"});
            AllyRowDef row;
            if (!v.contains("at")) e.Fail("an ally row needs \"at\"");
            row.at = e.Member("at").Float(v["at"], 0, 100000);
            if (v.contains("offset")) row.offset = e.Member("offset").Float(v["offset"], -50, 50);
            if (v.contains("count")) row.count = e.Member("count").Int(v["count"], 1, kMostInARow);
            // Allies may stand closer together than enemies, down to 0.6.
            if (v.contains("spacing")) row.spacing = e.Member("spacing").Float(v["spacing"], 0.6f, 10);
            Place(e, course, row.at, row.offset, (row.count - 1) * row.spacing * 0.5f);
            return row;
        });
    if (doc.contains("weapons"))
        out.weapons =
            ReadList<WeaponPickUpDef>(root.Member("weapons"), doc["weapons"], [&](const Reader& e, const json& v) {
                e.RequireObject(v, {"at", "weapon", "offset"});
                WeaponPickUpDef w;
                if (!v.contains("at") || !v.contains("weapon")) e.Fail("a weapon pick-up needs \"at\" and \"weapon\"");
                w.at = e.Member("at").Float(v["at"], 0, 100000);
                w.weapon = e.Member("weapon").String(v["weapon"], false);
                if (v.contains("offset")) w.offset = e.Member("offset").Float(v["offset"], -50, 50);
                // A pick-up has no count or spacing, so a fixed half-width stands in for the row's
                // reach.
                Place(e, course, w.at, w.offset, 0.8f);
                return w;
            });
    return out;
}

// Allies carry no name, so there is nothing of theirs to look up here.
void CheckFighters(const LevelData& level, const Catalogue& catalogue) {
    const Reader root(level.origin, "");
    for (std::size_t i = 0; i < level.fighters.enemies.size(); ++i)
        if (!catalogue.FindEnemy(level.fighters.enemies[i].enemy))
            root.Member("enemies").Element(i).Member("enemy").Fail(
                fmt::format("no enemy is named \"{}\" in the catalogue (known: {})", level.fighters.enemies[i].enemy,
                            catalogue.EnemyNames()));
    for (std::size_t i = 0; i < level.fighters.weapons.size(); ++i)
        if (!catalogue.FindWeapon(level.fighters.weapons[i].weapon))
            root.Member("weapons").Element(i).Member("weapon").Fail(
                fmt::format("no weapon is named \"{}\" in the catalogue (known: {})", level.fighters.weapons[i].weapon,
                            catalogue.WeaponNames()));
}

}  // namespace content

/*
 * Reads the hazards of a level file (traps, barrels, pits, pets and the end formation) into the
 * course, and later builds them on the laid road. ReadHazards needs the course's road, measure,
 * bridges, finish line and number of finish places filled in first, since it checks positions
 * against them and fails at the member at fault. BuildHazards repeats none of those checks. Both
 * halves take the chase line and the formation's default place from the same small functions, so
 * the limits that were checked match what is built.
 */
#include "content/HazardCourse.h"
#include "content/SceneParts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/BarrelObstacle.h"
#include "combat/LevelEndEnemyManager.h"
#include "content/Catalogue.h"
#include "content/HazardPrefabs.h"
#include "content/JsonFields.h"
#include "content/LevelRoad.h"
#include "crowd/BridgeTrigger.h"
#include "crowd/RoadBuilder.h"
#include "pets/PetController.h"
#include "platform/Engine.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace content {

using json_fields::Reader;
using json = json_fields::Value;

namespace {

// A broad limit for a distance as it is read; the finish line, the turns and the road's end set
// the tighter ones afterwards.
constexpr float kMaxLength = 100000.0f;
constexpr int kMaxRows = 12;

struct SideName {
    const char* name;
    TrapSide side;
};
constexpr SideName kSides[] = {{"full", TrapSide::Full}, {"left", TrapSide::Left}, {"right", TrapSide::Right}};

// The match is exact, so "Left" is refused. Fail has to leave by throwing, as no value is returned
// after it.
TrapSide ReadSide(const Reader& r, const json& v) {
    const std::string s = r.String(v, false);
    for (const SideName& n : kSides)
        if (s == n.name) return n.side;
    r.Fail(fmt::format("unknown side \"{}\" (use \"full\", \"left\" or \"right\")", s));
}

// "C/R": two whole numbers, columns across the road (0 to 8) and rows along it.
engine::Vector2 ReadCounts(const Reader& r, const json& v) {
    const std::string text = r.String(v, false);
    const std::size_t slash = text.find('/');
    auto whole = [](std::string_view part, int& out) {
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // At most four characters, so the number stays at or below 9999 and cannot overflow an
        // int. An empty part, as in "3/", is refused too.
        if (part.empty() || part.size() > 4) return false;
        out = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            // Builds the number digit by digit: "12" gives 1, then 1 * 10 + 2 = 12. A sign or a
            // decimal point has already been refused as a non-digit.
            out = out * 10 + (c - '0');
        }
        return true;
    };
    // The text is split at the first slash. In "3/2/1" the second part is "2/1", whose slash is
    // not a digit, so the whole text is refused.
    int columns = 0, rows = 0;
    if (slash == std::string::npos || !whole(std::string_view(text).substr(0, slash), columns) ||
        !whole(std::string_view(text).substr(slash + 1), rows))
        r.Fail(
            fmt::format("\"{}\" is not a count text \"C/R\": two whole numbers, the columns across the road and "
                        "the rows along it (\"3/2\" is six enemies)",
                        text));
    if (columns > kFormationMaxColumns)
        r.Fail(fmt::format("\"{}\": at most {} columns stand across the road", text, kFormationMaxColumns));
    if (rows > kMaxRows) r.Fail(fmt::format("\"{}\": at most {} rows", text, kMaxRows));
    return {static_cast<float>(columns), static_cast<float>(rows)};
}

// Rows a block takes along the road (none without columns).
int BlockRows(engine::Vector2 m) { return m.x > 0 ? static_cast<int>(m.y) : 0; }

// Distance from the finish line to the last row of places, matching how BuildFinish lays them. The
// division rounds up: kSpotsPerRow + 1 places make two rows, which gives kSpotsFrom +
// kSpotSpacing. Without places the depth is 0.
float SpotsDepth(const CourseDef& c) {
    if (c.finishSpots <= 0) return 0;
    const int rows = (c.finishSpots + kSpotsPerRow - 1) / kSpotsPerRow;
    return kSpotsFrom + static_cast<float>(rows - 1) * kSpotSpacing;
}

float EnemyFinishAt(const CourseDef& c) { return c.finishAt + SpotsDepth(c) + kEnemyFinishPastSpots; }

// Ten past the chase line, which meets the minimum of 4 that ReadFormation asks for.
float DefaultFormationAt(const CourseDef& c) { return EnemyFinishAt(c) + 10.0f; }

// Works out the place, the three blocks' row counts and from them the offsets and total depth,
// then checks that the whole formation fits between the chase line and the road's end. The course
// receives it only once the checks have passed.
void ReadFormation(const Reader& r, const json& v, CourseDef& c) {
    r.RequireObject(v, {"at", "basic", "boss", "rare"});
    FormationDef f;
    f.at = DefaultFormationAt(c);
    // Added to the error texts below when the level gives no "at", so the reader of the message
    // knows where a number missing from the file came from; a written "at" clears it.
    std::string note =
        fmt::format(" (the default: {:.1f}, 10 past the line where the formation starts its chase)", f.at);
    if (v.contains("at")) {
        f.at = r.Member("at").Float(v["at"], 0, kMaxLength);
        note.clear();
    }
    // The counts start from the definition's default texts, parsed by the manager's own function,
    // so a block left out of the file still counts towards the depth.
    engine::Vector2 basic = LevelEndEnemyManager::GetMatrixFromString(f.basic);
    engine::Vector2 boss = LevelEndEnemyManager::GetMatrixFromString(f.boss);
    engine::Vector2 rare = LevelEndEnemyManager::GetMatrixFromString(f.rare);
    // ReadCounts comes first in the comma expression and fails on a bad text before it is stored.
    // The text is kept besides the numbers because the manager is handed the text when the
    // formation is built.
    if (v.contains("basic")) basic = ReadCounts(r.Member("basic"), v["basic"]), f.basic = v["basic"].get<std::string>();
    if (v.contains("boss")) boss = ReadCounts(r.Member("boss"), v["boss"]), f.boss = v["boss"].get<std::string>();
    if (v.contains("rare")) rare = ReadCounts(r.Member("rare"), v["rare"]), f.rare = v["rare"].get<std::string>();
    // Blocks one behind the other, 2 between rows and 3 between blocks.
    const int basicRows = BlockRows(basic), bossRows = BlockRows(boss), rareRows = BlockRows(rare);
    // With 3 basic, 2 boss and 1 rare rows, the basic rows stand at 0, 2 and 4, the boss block
    // starts at 7 and the rare one at 7 + 5 = 12. An empty block takes no room, so the next one
    // moves up into its place.
    f.bossOffset = basicRows > 0 ? 2.0f * static_cast<float>(basicRows) + 1.0f : 0.0f;
    f.rareOffset = f.bossOffset + (bossRows > 0 ? 2.0f * static_cast<float>(bossRows) + 1.0f : 0.0f);
    // The depth is the distance to the last row in use: in that example the blocks end at 4, 9 and
    // 12, so it is 12. Empty blocks are left out, since rows - 1 would be negative for them.
    f.depth = 0;
    if (basicRows > 0) f.depth = std::max(f.depth, 2.0f * static_cast<float>(basicRows - 1));
    if (bossRows > 0) f.depth = std::max(f.depth, f.bossOffset + 2.0f * static_cast<float>(bossRows - 1));
    if (rareRows > 0) f.depth = std::max(f.depth, f.rareOffset + 2.0f * static_cast<float>(rareRows - 1));

    // The checks below all report on "at", even when the rows make the formation too deep, and
    // name the figures needed to mend it.
    const Reader at = r.Member("at");
    const float line = EnemyFinishAt(c);
    if (f.at < line + 4.0f)
        at.Fail(
            fmt::format("{}{} is too near the crowd: the formation starts 4 or more past the line where it starts "
                        "its chase, {:.1f} (the level-end places end {:.1f} past the finish line)",
                        f.at, note, line, SpotsDepth(c)));
    // A formation at 130 with depth 12 needs the road up to 144. On a road of 140 the message asks
    // for 4 more.
    const float end = f.at + f.depth + 2.0f;
    if (end > c.measure.length)
        at.Fail(
            fmt::format("{}{}: the formation's rows reach {:.1f} (2 to spare behind its last row); the road ends at "
                        "{:.1f}: make the road {:.1f} longer",
                        f.at, note, end, c.measure.length, end - c.measure.length));
    // Starts at the finish line, not at the formation, so the places and the chase line are kept
    // off the turns as well.
    if (const RoadMeasure::Turn* t = c.measure.TurnAt(c.finishAt, end))
        at.Fail(fmt::format("the finish area up to the formation's last row reaches into the turn of road.pieces[{}]",
                            t->piece));
    c.hazards.formation = f;
}

// A claimed piece of road, in distances along it; `what` names its owner in the message when a
// later claim overlaps it.
struct Stretch {
    float from, to;
    std::string what;
};

}  // namespace

// Reads each kind of hazard in turn, and every section is optional. An item is added to the course
// after its own checks, and the first failure ends the reading. Traps and pits also claim their
// stretch of road, while barrels and pets do not and may share one.
void ReadHazards(const Reader& root, const json& doc, CourseDef& c, float forwardSpeed) {
    // Dereferences the road, so the caller must not come here for a course without one.
    const float halfWidth = c.road->width * 0.5f;
    std::vector<Stretch> taken;  // stretches that may not overlap (traps' slowed runs, pits, bridges)
    for (std::size_t i = 0; i < c.bridges.size(); ++i)
        taken.push_back({c.bridges[i].at, c.bridges[i].at + c.bridges[i].length, fmt::format("bridges[{}]", i)});
    // On the road, before the finish line, off the turns.
    auto place = [&](const Reader& r, float from, float to, const char* member = "at") {
        // Problems at the far end are reported on the same member as those at the near end, since
        // moving the item is what cures them.
        const Reader m = r.Member(member);
        if (from < kNearestToStart)
            m.Fail(fmt::format("{} is too near the start: the crowd stands there (use at least {})", from,
                               kNearestToStart));
        if (to > c.finishAt) m.Fail(fmt::format("reaches {:.1f}, past the finish line at {:.1f}", to, c.finishAt));
        if (const RoadMeasure::Turn* t = c.measure.TurnAt(from, to))
            m.Fail(
                fmt::format("stands in the turn of road.pieces[{}], from {:.1f} to {:.1f}; put it on a straight "
                            "stretch",
                            t->piece, t->start, t->end));
    };
    // The comparison is strict, so stretches may touch: after 20 to 30 is taken, 30 to 34 passes
    // and 28 to 34 fails. The error lands on the item read later, so the order bridges, traps,
    // pits decides which of two is named as the one to move.
    auto claim = [&](const Reader& r, Stretch s) {
        for (const Stretch& o : taken)
            if (s.from < o.to && o.from < s.to) r.Member("at").Fail(fmt::format("overlaps {}", o.what));
        taken.push_back(std::move(s));
    };
    // `half` is half the item's width, which keeps its edges on the road: a pit 2 wide on a road 8
    // wide may be set from -3 to 3. A missing offset means the middle.
    auto offset = [&](const Reader& r, const json& v, float half) {
        if (!v.contains("offset")) return 0.0f;
        return r.Member("offset").Float(v["offset"], -(halfWidth - half), halfWidth - half);
    };

    if (doc.contains("formation")) ReadFormation(root.Member("formation"), doc["formation"], c);

    if (doc.contains("traps")) {
        const Reader traps = root.Member("traps");
        const json& list = traps.RequireArray(doc["traps"]);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Reader e = traps.Element(i);
            const json& v = list[i];
            e.RequireObject(v, {"type", "at", "length", "side", "button"});
            TrapDef t;
            if (!v.contains("type")) e.Fail("a trap needs \"type\": \"spike\" or \"dropFall\"");
            const std::string type = e.Member("type").String(v["type"], false);
            if (type == "spike")
                t.type = ObstacleType::Spike;
            else if (type == "dropFall")
                t.type = ObstacleType::DropFall;
            else
                e.Member("type").Fail(fmt::format("unknown trap \"{}\" (use \"spike\" or \"dropFall\")", type));
            if (!v.contains("at")) e.Fail("needs \"at\", its distance along the road");
            t.at = e.Member("at").Float(v["at"], 0, kMaxLength);
            // Optional members are written only when present, so the values a TrapDef starts with
            // are the defaults.
            if (v.contains("length")) t.length = e.Member("length").Float(v["length"], 2, 12);
            if (v.contains("side")) t.side = ReadSide(e.Member("side"), v["side"]);
            if (!v.contains("button")) e.Fail("a trap needs \"button\", the floor button that springs it");
            const Reader b = e.Member("button");
            const json& bv = v["button"];
            b.RequireObject(bv, {"at", "side", "colour"});
            if (!bv.contains("at")) b.Fail("needs \"at\", its distance along the road");
            t.buttonAt = b.Member("at").Float(bv["at"], 0, kMaxLength);
            if (bv.contains("side")) t.buttonSide = ReadSide(b.Member("side"), bv["side"]);
            if (bv.contains("colour")) {
                const std::string colour = b.Member("colour").String(bv["colour"], false);
                if (colour == "red")
                    t.colour = ButtonType::Red;
                else if (colour == "green")
                    t.colour = ButtonType::Green;
                else
                    b.Member("colour").Fail(fmt::format("unknown colour \"{}\" (use \"red\" or \"green\")", colour));
            }
            // The runner needs road between the two to be slowed: for a trap at 30 the button may
            // stand at 28 at the latest.
            if (t.buttonAt > t.at - 2.0f)
                b.Member("at").Fail(
                    fmt::format("{} is not before the trap: a button stands 2 or more before the trap "
                                "at {} it springs",
                                t.buttonAt, t.at));
            if (t.side == TrapSide::Full && t.buttonSide == TrapSide::Full)
                b.Member("side").Fail(
                    "a trap across the whole road needs its button on one side, or the crowd could not avoid it");
            // The half unit on either side is the reach of the button's trigger, which BuildTrap
            // makes 1 deep.
            place(b, t.buttonAt - 0.5f, t.buttonAt + 0.5f);
            place(e, t.at, t.at + t.length);
            // The runner is slowed from the button to the trap; corners are laid for the level's own speed,
            // so the slowed stretch keeps off the turns (place() checked the ends).
            if (const RoadMeasure::Turn* turn = c.measure.TurnAt(t.buttonAt, t.at + t.length))
                b.Member("at").Fail(
                    fmt::format("the runner is slowed from this button to its trap, and the turn of road.pieces[{}] "
                                "lies between them: a turn is laid for forwardSpeed {}",
                                turn->piece, forwardSpeed));
            // The claim begins at the button, not at the trap, so two slowed runs cannot overlap.
            // With a button at 20 and its trap from 30 to 34, another trap's button at 25 is
            // refused, as the first trap would give the runner its full speed back inside the
            // second one's run.
            claim(e, {t.buttonAt, t.at + t.length, fmt::format("traps[{}]", i)});
            c.hazards.traps.push_back(t);
        }
    }
    if (doc.contains("barrels")) {
        const Reader barrels = root.Member("barrels");
        const json& list = barrels.RequireArray(doc["barrels"]);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Reader e = barrels.Element(i);
            const json& v = list[i];
            e.RequireObject(v, {"at", "offset"});
            if (!v.contains("at")) e.Fail("needs \"at\", its distance along the road");
            BarrelDef d;
            d.at = e.Member("at").Float(v["at"], 0, kMaxLength);
            // The 0.6 here and in the check below is the radius of the barrel's collider in
            // BuildBarrel.
            d.offset = offset(e, v, 0.6f);
            place(e, d.at - 0.6f, d.at + 0.6f);
            c.hazards.barrels.push_back(d);
        }
    }
    if (doc.contains("pits")) {
        const Reader pits = root.Member("pits");
        const json& list = pits.RequireArray(doc["pits"]);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Reader e = pits.Element(i);
            const json& v = list[i];
            e.RequireObject(v, {"at", "length", "offset", "width"});
            if (!v.contains("at")) e.Fail("needs \"at\", its distance along the road");
            PitDef d;
            d.at = e.Member("at").Float(v["at"], 0, kMaxLength);
            if (v.contains("length")) d.length = e.Member("length").Float(v["length"], 1, 20);
            // Room beside it for a small crowd: 3 of the road stay open.
            if (v.contains("width")) d.width = e.Member("width").Float(v["width"], 1, c.road->width - 3.0f);
            // Read after the width, because the width limits it: on a road 8 wide, a pit 4 wide
            // may be moved by at most 2 either way.
            d.offset = offset(e, v, d.width * 0.5f);
            place(e, d.at, d.at + d.length);
            claim(e, {d.at, d.at + d.length, fmt::format("pits[{}]", i)});
            c.hazards.pits.push_back(d);
        }
    }
    if (doc.contains("pets")) {
        const Reader pets = root.Member("pets");
        const json& list = pets.RequireArray(doc["pets"]);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Reader e = pets.Element(i);
            const json& v = list[i];
            e.RequireObject(v, {"at", "offset", "type"});
            if (!v.contains("at")) e.Fail("needs \"at\", its distance along the road");
            PetPickupDef d;
            d.at = e.Member("at").Float(v["at"], 0, kMaxLength);
            d.offset = offset(e, v, 0.5f);
            if (v.contains("type")) {
                const std::string type = e.Member("type").String(v["type"], false);
                const auto& names = engine::EnumNames<PetType>::names;
                const auto it = std::find(names.begin(), names.end(), type);
                if (it == names.end())
                    e.Member("type").Fail(fmt::format(
                        "unknown pet \"{}\" (use \"Normal\", \"Dragon\", \"Ufo\", \"Drone\" or \"Robot\")", type));
                // The position in the name table is taken as the enum value, so the table has to
                // list the names in the order of PetType, counting from 0.
                d.type = static_cast<PetType>(it - names.begin());
            }
            place(e, d.at - 0.5f, d.at + 0.5f);
            c.hazards.pets.push_back(d);
        }
    }
}

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Draws on the given object itself instead of making a child. `centre` shifts the mesh against the
// object's origin, which lets an object turn about its edge or stand on its foot.
void Block(GameObject& go, Vector3 size, Vector3 centre, Color colour, const std::string& material,
           engine::PrimitiveType shape = engine::PrimitiveType::Cube) {
    auto& mr = go.AddComponent<engine::MeshRenderer>();
    mr.mesh.primitive = shape;
    mr.mesh.size = size;
    mr.mesh.center = centre;
    mr.SetSharedMaterial(engine::Material::Create(material, colour));
}

// Middle of a side: on a road 8 wide, left is -2 and right is +2. Together with SideWidth, which
// gives 4, the left side covers -4 to 0.
float SideLateral(TrapSide side, float width) {
    return side == TrapSide::Left ? -width * 0.25f : side == TrapSide::Right ? width * 0.25f : 0.0f;
}
float SideWidth(TrapSide side, float width) { return side == TrapSide::Full ? width : width * 0.5f; }

constexpr Color kTrapFloor{0.25f, 0.25f, 0.28f, 1};
constexpr Color kHole{0.03f, 0.03f, 0.05f, 1};
constexpr Color kDoor{0.55f, 0.42f, 0.25f, 1};
constexpr Color kSpike{0.85f, 0.87f, 0.9f, 1};
constexpr Color kHazardStripe{1.0f, 0.8f, 0.1f, 1};

// Builds the trap around the middle of its stretch and then its button further back, joined by the
// button's pointer to the trap's Obstacle component. The trap's moving parts are handed to that
// component as references, so their axes and starting positions are part of how it works and not
// just their look.
void BuildTrap(const TrapDef& t, engine::Transform& root, const RoadLayout& road, float width, float forwardSpeed) {
    const float w = SideWidth(t.side, width);
    GameObject& go = OnRoad(t.type == ObstacleType::Spike ? "SpikeTrap" : "DropFallTrap", root, road,
                            t.at + t.length * 0.5f, SideLateral(t.side, width));
    auto& trap = go.AddComponent<Obstacle>();
    trap.obstacleType = t.type;
    trap.slowedForwardSpeed = static_cast<int>(kTrapSlowedSpeed);
    // The level's own speed is stored on the trap, which is how the runner can be brought back to
    // it after the slowed run.
    trap.normalForwardSpeed = forwardSpeed;
    // The trap's own trigger: a line across the whole road at its near edge, so the crowd reaches it
    // wherever it runs (and the runner takes up its speed again) even when it steers round the trap.
    Trigger(go, {width + 2.0f, 3.0f, 0.5f}, {-SideLateral(t.side, width), 1.5f, -t.length * 0.5f});
    // The deadly part, off until the button springs the trap; bodies die on the "Obstacle" tag.
    GameObject& deadly = Child("Deadly", go);
    deadly.tag = "Obstacle";
    trap.obstacleCollider = &Trigger(deadly, {w - 0.2f, 1.2f, t.length}, {0, 0.6f, 0});
    // Yellow edges mark the trap's stretch on the road.
    for (float z : {-0.5f, 0.5f}) {
        GameObject& stripe = Child("Stripe", go, {0, 0.02f, z * t.length});
        Block(stripe, {w, 0.03f, 0.3f}, {}, kHazardStripe, "TrapStripe");
    }
    if (t.type == ObstacleType::DropFall) {
        Block(Child("Hole", go, {0, 0.005f, 0}), {w - 0.2f, 0.01f, t.length}, {}, kHole, "TrapHole");
        // Two doors hinged at the near and far edges, each half the trap long, swinging down into the hole.
        GameObject& near = Child("Door1", go, {0, 0.05f, -t.length * 0.5f});
        // Turned about so that both doors can use the same panel. On a trap 4 long, the near hinge
        // is at -2 and its panel covers -2 to 0; the far hinge is at 2 and its panel covers 0 to
        // 2, so they meet in the middle.
        near.transform().localRotation = engine::Quaternion::Euler(0, 180, 0);
        // The panel is a child whose mesh is shifted off the hinge, so turning the door object
        // swings it about its edge, not its middle.
        Block(Child("Panel", near), {w - 0.2f, 0.08f, t.length * 0.5f}, {0, 0, -t.length * 0.25f}, kDoor, "TrapDoor");
        GameObject& far = Child("Door2", go, {0, 0.05f, t.length * 0.5f});
        Block(Child("Panel", far), {w - 0.2f, 0.08f, t.length * 0.5f}, {0, 0, -t.length * 0.25f}, kDoor, "TrapDoor");
        // The trap receives the hinges, not the panels.
        trap.dropFallDoor1 = &near.transform();
        trap.dropFallDoor2 = &far.transform();
    } else {
        Block(Child("Floor", go, {0, 0.01f, 0}), {w - 0.2f, 0.02f, t.length}, {}, kTrapFloor, "TrapFloor");
        // Holders turned so that each spike's local z is up: it waits under the road at -1 and rises to 0.35.
        const int across = std::max(2, static_cast<int>((w - 0.4f) / 0.8f));
        // One row for each full 0.8 of length, and no fewer than two: a length of 6 gives 7.5, cut
        // to 7.
        const int along = std::max(2, static_cast<int>(t.length / 0.8f));
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < along; ++j) {
                // Puts each spike in the middle of an equal share of the space. A trap 4 wide has
                // 3.6 to fill with 4 spikes, at -1.35, -0.45, 0.45 and 1.35.
                const float x = ((static_cast<float>(i) + 0.5f) / static_cast<float>(across) - 0.5f) * (w - 0.4f);
                const float z = ((static_cast<float>(j) + 0.5f) / static_cast<float>(along) - 0.5f) * t.length;
                GameObject& holder = Child("SpikeHolder", go, {x, 0, z});
                holder.transform().localRotation = engine::Quaternion::Euler(-90, 0, 0);
                GameObject& spike = Child("Spike", holder, {0, 0, -1});
                // Cancels the holder's turn, so the cylinder's height points up again. The mesh
                // stands on its origin and is 0.7 tall, so at -1 its tip is 0.3 under the road and
                // out of sight.
                spike.transform().localRotation = engine::Quaternion::Euler(90, 0, 0);
                Block(spike, {0.22f, 0.7f, 0.22f}, {0, 0.35f, 0}, kSpike, "Spike", engine::PrimitiveType::Cylinder);
                // The holders are listed, not the spikes; a spike is the child of its holder and
                // moves along the holder's z.
                trap.spikes.emplace_back(&holder.transform());
            }
    }

    GameObject& buttonGo = OnRoad("TrapButton", root, road, t.buttonAt,
                                  SideLateral(t.buttonSide, width) * (t.buttonSide == TrapSide::Full ? 0 : 1));
    auto& button = buttonGo.AddComponent<ObstacleButton>();
    button.buttonType = t.colour;
    button.obstacle = &trap;
    // Leaves 0.2 free on each side of its half and is never wider than 3, so the crowd has room to
    // pass. On a road 8 wide, a half gives 3.6, cut to 3; on one 6 wide, it gives 2.6.
    const float bw = std::min(SideWidth(t.buttonSide, width) - 0.4f, 3.0f);
    Trigger(buttonGo, {bw, 1.0f, 1.0f}, {0, 0.5f, 0});
    Block(Child("ButtonBase", buttonGo), {bw + 0.3f, 0.06f, 1.3f}, {0, 0.03f, 0}, kHazardStripe, "ButtonBase");
    // The pad itself; its local z is up, so the push moves it down into the base.
    for (auto [name, colour, ref] : {std::tuple{"RedButton", Color{0.95f, 0.15f, 0.12f, 1}, &button.redButton},
                                     std::tuple{"GreenButton", Color{0.15f, 0.85f, 0.3f, 1}, &button.greenButton}}) {
        // Both pads are made in the same place whatever the trap's colour; buttonType says which
        // one counts. `ref` points at the button's own field, so the assignment at the end of the
        // loop stores the pad there.
        GameObject& pad = Child(name, buttonGo, {0, 0.06f, 0});
        pad.transform().localRotation = engine::Quaternion::Euler(-90, 0, 0);
        // After the turn, the mesh's y lies along the road and its z points up. The pad therefore
        // rises from 0.06, the top of the base, to 0.18.
        Block(pad, {bw, 1.0f, 0.12f}, {0, 0, 0.06f}, colour, name);
        *ref = &pad;
    }
}

// The tag, the trigger and both components sit on the one object, with the band and the explosion
// as children. Distance and offset were checked when the level was read.
void BuildBarrel(const BarrelDef& d, engine::Transform& root, const RoadLayout& road, float forwardSpeed) {
    GameObject& go = OnRoad("Barrel", root, road, d.at, d.offset);
    // A body that runs into the barrel dies on it.
    go.tag = "Obstacle";
    go.AddComponent<BarrelObstacle>();
    auto& barrel = go.AddComponent<Obstacle>();
    barrel.obstacleType = ObstacleType::Barrel;
    barrel.normalForwardSpeed = forwardSpeed;
    // The trigger starts at about the barrel's own size, with its centre 0.6 up so that it just
    // reaches the road. The reach of the explosion is a separate value, and the Obstacle component
    // holds the collider as well.
    auto& blast = go.AddComponent<engine::SphereCollider>();
    blast.isTrigger = true;
    blast.radius = 0.6f;
    blast.center = {0, 0.6f, 0};
    barrel.barrelCollider = &blast;
    barrel.explosionRadius = 5;
    Block(go, {0.9f, 1.2f, 0.9f}, {0, 0.6f, 0}, Color{0.85f, 0.2f, 0.1f, 1}, "Barrel", engine::PrimitiveType::Cylinder);
    // Slightly wider than the barrel, 0.95 against 0.9, or the stripe would be hidden inside it.
    Block(Child("Band", go), {0.95f, 0.12f, 0.95f}, {0, 0.75f, 0}, kHazardStripe, "BarrelBand",
          engine::PrimitiveType::Cylinder);
    GameObject& boom = Child("BarrelExplosion", go, {0, 0.8f, 0});
    boom.transform().localScale = {5, 3, 5};
    auto& fire = boom.AddComponent<engine::ParticleSystem>();
    fire.main().playOnAwake = true;
    fire.main().duration = 0.3f;
    fire.main().startLifetime = 0.8f;
    fire.main().startSize = 1.2f;
    fire.main().startSpeed = 8;
    fire.main().startColor = Color{1.0f, 0.55f, 0.1f, 1};
    // Switched off at the start, since the effect plays as soon as it wakes; the Obstacle
    // component gets the object itself.
    boom.SetActive(false);
    barrel.barrelExplosionParticle = &boom;
}

// Like a trap, a pit is placed by its near end and built around its middle. The hole is only drawn
// on the road; the falling comes from the trigger and the tagged floor below.
void BuildPit(const PitDef& d, engine::Transform& root, const RoadLayout& road) {
    GameObject& go = OnRoad("Pit", root, road, d.at + d.length * 0.5f, d.offset);
    Block(go, {d.width, 0.02f, d.length}, {0, 0.01f, 0}, kHole, "Pit");
    for (float side : {-1.0f, 1.0f})
        Block(Child("PitEdge", go, {side * d.width * 0.5f, 0.02f, 0}), {0.15f, 0.04f, d.length}, {}, kHazardStripe,
              "PitEdge");
    // Bodies that run into it fall; an enemy killed over it falls (its ray meets the "FallArea" floor).
    GameObject& drop = Child("PitFall", go);
    // The trigger ends 0.15 inside the drawn edge all round, so a body that just brushes the rim
    // does not fall.
    Trigger(drop, {d.width - 0.3f, 2.0f, d.length - 0.3f}, {0, 1.0f, 0});
    drop.AddComponent<BridgeTrigger>();
    GameObject& floor = Child("FallArea", go, {0, -0.4f, 0});
    floor.tag = "FallArea";
    // The floor is a plain collider, not a trigger. Its middle lies 0.4 down and it is 0.2 thick,
    // so its top is 0.3 under the road.
    floor.AddComponent<engine::BoxCollider>().size = {d.width, 0.2f, d.length};
}

void BuildPetPickup(const PetPickupDef& d, engine::Transform& root, const RoadLayout& road) {
    const RoadPoint p = road.At(d.at);
    const engine::Quaternion facing = engine::Quaternion::Euler(0, p.yaw, 0);
    // The offset is turned by the road's heading before it is added, so it stays across the road
    // after a corner.
    GameObject& pet = engine::Instantiate(hazards::Pet(), p.position + facing * Vector3{d.offset, 0, 0}, facing, &root);
    pet.name = "PetPickup";
    // The type is set on the new copy, which leaves the shared template as it was; a template
    // without the controller is left alone.
    if (auto* controller = pet.GetComponent<PetController>()) controller->petType = d.type;
}

}  // namespace

// Places the hazards, then the chase line, then sets up the formation manager. The road must
// already be laid, and the course's numbers must be the ones ReadHazards checked.
void BuildHazards(const CourseDef& course, engine::Transform& root, const RoadLayout& road, float width,
                  float forwardSpeed, LevelEndEnemyManager* formation) {
    for (const TrapDef& t : course.hazards.traps) BuildTrap(t, root, road, width, forwardSpeed);
    for (const BarrelDef& d : course.hazards.barrels) BuildBarrel(d, root, road, forwardSpeed);
    for (const PitDef& d : course.hazards.pits) BuildPit(d, root, road);
    for (const PetPickupDef& d : course.hazards.pets) BuildPetPickup(d, root, road);

    // The line where the formation's enemies stop charging and hunt the crowd.
    GameObject& line = OnRoad("EnemyFinish", root, road, EnemyFinishAt(course), 0);
    line.tag = "EnemyFinish";
    Trigger(line, {width + 2.0f, 4.0f, 0.5f}, {0, 2.0f, 0});

    // The line above is made even without a manager; the rest is set on the manager and has no use
    // without one.
    if (!formation) return;
    // Without a formation in the level file the finish stands empty, unless the remote configuration
    // gives the level one.
    const FormationDef def =
        course.hazards.formation.value_or(FormationDef{DefaultFormationAt(course), "0/0", "0/0", "0/0", 0, 0, 0});
    // The manager is moved to the formation's first row and turned to the road's heading there.
    const RoadPoint p = road.At(def.at);
    engine::Transform& t = formation->transform();
    t.SetPosition(p.position);
    t.SetRotation(engine::Quaternion::Euler(0, p.yaw, 0));
    // The basic block starts at the manager itself, and the other two offsets are measured from
    // the same point, as ReadFormation worked them out.
    formation->basicEnemyPosOffset = 0;
    formation->bossEnemyPosOffset = def.bossOffset;
    formation->rareEnemyPosOffset = def.rareOffset;
    // The catalogue's formation enemies, else plain stand-ins.
    const auto& templates = ActiveCatalogue().enemyTemplates;
    auto pick = [&templates](const char* name, engine::TemplateRef fallback) {
        const auto it = templates.find(name);
        return it != templates.end() ? it->second : fallback;
    };
    formation->basicEnemyPrefab = pick("FormationGrunt", hazards::FormationBasic());
    formation->bossEnemyPrefab = pick("FormationBoss", hazards::FormationBoss());
    formation->rareEnemyPrefab = pick("FormationRare", hazards::FormationRare());
    // The formation chases on the finish area's ground: the road past the finish line, held on its heading.
    const float areaFrom = course.finishAt, areaTo = course.measure.length;
    const RoadPoint mid = road.At((areaFrom + areaTo) * 0.5f);
    GameObject& ground = OnRoad("FinishGround", root, road, (areaFrom + areaTo) * 0.5f, 0);
    auto& walkable = ground.AddComponent<engine::WalkableArea>();
    // The area's size is given as x and z, so it has to be swapped when the road runs along x.
    // With the finish at 100, the road's end at 160 and a width of 8, it is 12 by 64 along z and
    // 64 by 12 along x.
    const bool alongZ =
        mid.heading == MovementController::Direction::Forward || mid.heading == MovementController::Direction::Back;
    // The added 4 gives 2 to spare on each side and beyond each end, so enemies at the edge still
    // have ground.
    const float along = areaTo - areaFrom + 4.0f, across = width + 4.0f;
    walkable.size = alongZ ? engine::Vector2{across, along} : engine::Vector2{along, across};
    // The manager takes the counts as "C/R" texts and not as the numbers worked out while reading.
    formation->defaultBasicEnemyCounts = def.basic;
    formation->defaultBigEnemyCounts = def.boss;
    formation->defaultRareEnemyCounts = def.rare;
    // The same limit that ReadCounts applies to the level file.
    formation->maxColumns = kFormationMaxColumns;
    // What a remote formation may fill: up to 2 before the road's end.
    formation->areaDepth = std::max(0.0f, course.measure.length - 2.0f - def.at);
    // The win's confetti showers over the crowd's places, not over the formation.
    if (engine::GameObject* confetti = formation->confetti.get()) {
        // Half the depth of the places puts the confetti over their middle; without places it
        // hangs above the finish line itself.
        const RoadPoint over = road.At(course.finishAt + SpotsDepth(course) * 0.5f);
        confetti->transform().SetPosition(over.position + Vector3{0, 4, 0});
    }
}

}  // namespace content

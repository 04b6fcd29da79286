/*
 * Reads the road of a level and the things standing on it, and refuses layouts the crowd could not
 * play. The small readers check the form and range of single values; ReadCourse then measures the
 * road at the level's speed and checks each placement against that measured path. The order
 * matters: the road comes before its measure, the measure before any placement, and the finish
 * before the things that must stand in front of it. Distances run along the road's centre line,
 * while offsets run across it. Failures end the reading at once, and their messages give the
 * element's position in the file.
 */
#include "content/LevelRoad.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "content/JsonFields.h"
#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"

namespace content {

using Direction = MovementController::Direction;
using json_fields::Reader;
using json = json_fields::Value;

namespace {

// Upper bound for a straight piece and for each "at" read here; whether a place really lies on the
// road is checked later, against the measured length.
constexpr float kMaxLength = 100000.0f;
// The crowd ignores a corner within its 3 s cool-down; a quarter second to spare keeps the frame at
// which each trigger is met from mattering.
constexpr float kCornerSpacingSeconds = CrowdController::kCornerCooldown + 0.25f;
// Two gate rows closer than the crowd's 0.75 s gate cool-down: the second is ignored. One unit more
// for the depth of the triggers.
constexpr float kGateSpacingSlack = 1.0f;
// How far a gate's trigger reaches along the road on each side of its distance.
constexpr float kGateHalfDepth = 0.5f;

// Ties a word of the level file to its enum value. One table serves both the lookup in Pick and
// the list of allowed words in its error message, so the two cannot drift apart.
template <typename E>
struct Choice {
    const char* name;
    E value;
};

// Joins the names for a message: three choices a, b and c become "a", "b" or "c", two become "a"
// or "b", and a single one stands without a separator.
std::string ChoiceList(const auto& choices) {
    std::string out;
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        const char* sep = i == 0 ? "" : i + 1 == std::size(choices) ? " or " : ", ";
        out += fmt::format("{}\"{}\"", sep, choices[i].name);
    }
    return out;
}

// Walks the table and returns the value of the first name that matches exactly, case included. The
// array is taken by reference so that its size is deduced and ChoiceList can use it. Nothing
// follows the final Fail because it does not return; `what` only words the message.
template <typename E, std::size_t N>
E Pick(const Reader& r, const json& v, const Choice<E> (&choices)[N], const char* what) {
    const std::string s = r.String(v, false);
    for (const auto& c : choices)
        if (s == c.name) return c.value;
    r.Fail(fmt::format("unknown {} \"{}\" (use {})", what, s, ChoiceList(choices)));
}

// Only these two turns can be written, so a corner piece can never ask for Forward or Back.
constexpr Choice<Direction> kTurns[] = {{"left", Direction::Left}, {"right", Direction::Right}};
constexpr Choice<Gate::GateType> kGateTypes[] = {{"math", Gate::GateType::Math}, {"time", Gate::GateType::Time}};
constexpr Choice<Gate::TimeGateType> kUnits[] = {{"day", Gate::TimeGateType::Day},
                                                 {"week", Gate::TimeGateType::Week},
                                                 {"month", Gate::TimeGateType::Month},
                                                 {"year", Gate::TimeGateType::Year}};
// No "percentage" here: ReadGate catches that word before the lookup to explain that it belongs to
// year gates.
constexpr Choice<Gate::MathOperation> kMathOps[] = {{"add", Gate::MathOperation::Add},
                                                    {"subtract", Gate::MathOperation::Subtract},
                                                    {"multiply", Gate::MathOperation::Multiply},
                                                    {"divide", Gate::MathOperation::Divide}};
constexpr Choice<Gate::YearOperation> kYearOps[] = {{"add", Gate::YearOperation::Add},
                                                    {"subtract", Gate::YearOperation::Subtract},
                                                    {"multiply", Gate::YearOperation::Multiply},
                                                    {"divide", Gate::YearOperation::Divide},
                                                    {"percentage", Gate::YearOperation::Percentage}};
// Day, week and month gates share this shorter table; ReadGate turns away the other year
// operations with a message of their own.
constexpr Choice<Gate::DayOperation> kDayOps[] = {{"add", Gate::DayOperation::Add},
                                                  {"subtract", Gate::DayOperation::Subtract}};
constexpr Choice<UpgradeGate::Upgrades> kUpgrades[] = {{"fireRate", UpgradeGate::Upgrades::FireRate},
                                                       {"damage", UpgradeGate::Upgrades::Damage}};
constexpr Choice<GateSide> kSides[] = {{"full", GateSide::Full}, {"left", GateSide::Left}, {"right", GateSide::Right}};

// Used only to word messages. The return after the switch covers a value outside the four
// enumerators.
const char* HeadingName(Direction d) {
    switch (d) {
        case Direction::Forward:
            return "Forward";
        case Direction::Right:
            return "Right";
        case Direction::Left:
            return "Left";
        case Direction::Back:
            return "Back";
    }
    return "?";
}

// The size is checked before any element is read, so the three indexes below exist. Alpha is fixed
// at 1 and cannot be set from the file.
engine::Color ReadColour(const Reader& r, const json& v) {
    if (!v.is_array() || v.size() != 3) r.Fail("expected an array of three numbers [red, green, blue], each 0 to 1");
    return {r.Element(0).Float(v[0], 0, 1), r.Element(1).Float(v[1], 0, 1), r.Element(2).Float(v[2], 0, 1), 1};
}

// Members that are missing keep their RoadDef defaults, except "pieces", which has none and must
// hold at least one entry.
RoadDef ReadRoad(const Reader& r, const json& v) {
    r.RequireObject(v, {"width", "kerbWidth", "kerbHeight", "pieces", "surfaceColour", "turnColour", "kerbColour"});
    RoadDef road;
    // The crowd's rules are fixed: its centre keeps within 4 of the centre line and a member 4.7 off it
    // meets the wall, so a surface narrower than 10 would let members run on the kerbs.
    if (v.contains("width")) road.width = r.Member("width").Float(v["width"], 10, 40);
    if (v.contains("kerbWidth")) road.kerbWidth = r.Member("kerbWidth").Float(v["kerbWidth"], 0, 5);
    if (v.contains("kerbHeight")) road.kerbHeight = r.Member("kerbHeight").Float(v["kerbHeight"], 0, 5);
    if (v.contains("surfaceColour")) road.surfaceColour = ReadColour(r.Member("surfaceColour"), v["surfaceColour"]);
    if (v.contains("turnColour")) road.turnColour = ReadColour(r.Member("turnColour"), v["turnColour"]);
    if (v.contains("kerbColour")) road.kerbColour = ReadColour(r.Member("kerbColour"), v["kerbColour"]);

    const Reader pr = r.Member("pieces");
    if (!v.contains("pieces")) r.Fail("a road needs \"pieces\"");
    const json& pieces = pr.RequireArray(v["pieces"]);
    if (pieces.empty()) pr.Fail("a road needs at least one piece");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Reader e = pr.Element(i);
        const json& p = pieces[i];
        e.RequireObject(p, {"straight", "corner"});
        // The two tests are equal when both members are present or both are missing, so this one
        // comparison refuses {} as well as a piece that is a straight and a corner at once.
        if (p.contains("straight") == p.contains("corner"))
            e.Fail("a piece is either {\"straight\": LENGTH} or {\"corner\": \"left\" or \"right\"}");
        if (p.contains("straight")) {
            const Reader s = e.Member("straight");
            if (!p["straight"].is_number()) s.Fail("expected a number");
            // The range given to Float below starts at 0, so a length of exactly 0 needs its own
            // test. The type is tested first so that get<double> runs only on a number.
            const double length = p["straight"].get<double>();
            if (!std::isfinite(length) || length <= 0) s.Fail(fmt::format("a length must be above 0, not {}", length));
            road.pieces.push_back(RoadPiece::Straight(s.Float(p["straight"], 0, kMaxLength)));
        } else {
            road.pieces.push_back(RoadPiece::Corner(Pick(e.Member("corner"), p["corner"], kTurns, "turn")));
        }
    }
    return road;
}

// Checks the corners against one another and against the start, from the measured path.
void CheckCorners(const Reader& r, const RoadDef& road, const RoadMeasure& m, float speed) {
    const Reader pieces = r.Member("road").Member("pieces");
    // How far the follower travels along the old and the new heading while it turns; this depends
    // on the speed, so a road that fits at 6 may fail at 12.
    const TurnDisplacement turn = CornerTurnDisplacement(speed);
    for (std::size_t k = 0; k < m.turns.size(); ++k) {
        const RoadMeasure::Turn& t = m.turns[k];
        // The follower starts turning `turn.forward` before the corner piece's middle and comes out
        // `turn.sideways` along the next heading past it.
        const float start = k == 0 ? kNearestToStart : 0.0f;
        // Converts between the measured approach and the straight road the author wrote. Part of
        // each turn happens inside the corner pieces, half a width in each, and needs no straight
        // road. With a width of 10, forward 7 and sideways 6, the first corner gives 7 - 5 = 2 and
        // a later one 7 + 6 - 10 = 3.
        const float base = k == 0 ? turn.forward - road.width * 0.5f : turn.forward + turn.sideways - road.width;
        const float before = t.approach + base;  // the straight road between this corner and the last
        if (t.approach < start)
            pieces.Element(t.piece).Fail(
                fmt::format("the road before this corner is {:.1f} long; at forwardSpeed {} the crowd needs {:.1f} to "
                            "turn onto the "
                            "next centre line",
                            before, speed, base + start));
        // The first corner has no predecessor, so only its distance from the start matters.
        if (k == 0) continue;
        // Measured on the centre line; a crowd steered to the inside of the turns comes out up to its
        // reach off that line sooner, so the spacing covers the crowd's whole width too.
        const float gap = t.start - m.turns[k - 1].start;
        // With a cool-down of 3 s and a centre limit of 4, a speed of 8 gives 3.25 * 8 + 4 = 30
        // units from the start of one turn to the start of the next.
        const float spacing = kCornerSpacingSeconds * speed + Spawner::kCentreLimit;
        if (gap < spacing)
            pieces.Element(t.piece).Fail(fmt::format(
                "this corner comes {:.1f} after the previous one on the centre line ({:.2f} s at forwardSpeed {}); "
                "the crowd ignores a corner within {} s of the last, and one steered {} off the centre line meets "
                "it up to {} sooner, so make the road between them {:.1f} longer",
                gap, gap / speed, speed, CrowdController::kCornerCooldown, Spawner::kCentreLimit, Spawner::kCentreLimit,
                spacing - gap));
    }
}

// `v` is a gate of a side-by-side pair, or a row of one gate, which also holds the row's "at".
GateDef ReadGate(const Reader& r, const json& v, bool ownRow) {
    // Only a single-gate row holds "at" in the same object. For a gate of a pair the distance
    // belongs to the row, so an "at" inside "left" or "right" is refused as unknown.
    if (ownRow)
        r.RequireObject(v, {"at", "type", "unit", "operation", "value"});
    else
        r.RequireObject(v, {"type", "unit", "operation", "value"});
    for (const char* required : {"type", "operation", "value"})
        if (!v.contains(required)) r.Fail(fmt::format("a gate needs \"{}\"", required));
    GateDef g;
    // The type decides which operations, units and value ranges apply, so it has to be read first.
    // Only the operation field that belongs to the chosen kind is set; the others keep their
    // defaults.
    g.type = Pick(r.Member("type"), v["type"], kGateTypes, "gate type");
    const Reader op = r.Member("operation");
    const Reader value = r.Member("value");
    if (g.type == Gate::GateType::Math) {
        if (v.contains("unit")) r.Member("unit").Fail("a math gate counts heads and has no unit");
        // Tested before Pick, which would only call the word unknown. A value that is not a string
        // compares unequal and goes on to Pick.
        if (v["operation"] == "percentage")
            op.Fail("math gates \"add\", \"subtract\", \"multiply\" or \"divide\"; \"percentage\" is for year gates");
        g.mathOperation = Pick(op, v["operation"], kMathOps, "operation");
        // Scaling gates get the tighter limit of 100, as they grow a crowd much faster than adding
        // does. Starting at 1 rules out division by zero, and a negative amount cannot turn an add
        // into a subtract.
        const bool scales =
            g.mathOperation == Gate::MathOperation::Multiply || g.mathOperation == Gate::MathOperation::Divide;
        g.value = scales ? value.Int(v["value"], 1, 100) : value.Int(v["value"], 1, 1000);
        return g;
    }
    // Without "unit" the gate keeps the GateDef default, and the branch below goes by that
    // default.
    if (v.contains("unit")) g.unit = Pick(r.Member("unit"), v["unit"], kUnits, "unit");
    if (g.unit == Gate::TimeGateType::Year) {
        g.yearOperation = Pick(op, v["operation"], kYearOps, "operation");
        // The range follows the operation: factors start at 1 so that nothing is divided or
        // multiplied by 0, while a percentage may be negative. The default case covers add and
        // subtract, which take signed amounts.
        switch (g.yearOperation) {
            case Gate::YearOperation::Multiply:
            case Gate::YearOperation::Divide:
                g.value = value.Int(v["value"], 1, 1000);
                break;
            case Gate::YearOperation::Percentage:
                g.value = value.Int(v["value"], -1000, 1000);
                break;
            default:
                g.value = value.Int(v["value"], -1000000, 1000000);
                break;
        }
        return g;
    }
    // get<std::string> may only run on a string; anything else passes the next test and is left to
    // Pick.
    const std::string opName = v["operation"].is_string() ? v["operation"].get<std::string>() : "";
    if (opName == "multiply" || opName == "divide" || opName == "percentage")
        op.Fail(
            fmt::format("day, week and month gates \"add\" or \"subtract\"; \"{}\" needs the unit \"year\"", opName));
    g.dayOperation = Pick(op, v["operation"], kDayOps, "operation");
    g.value = value.Int(v["value"], -10000000, 10000000);
    return g;
}

// Shared by gate rows, upgrade gates and bridges, for which "at" is required. The finish and the
// stop-shooting mark read their own, because theirs has a default.
float ReadAt(const Reader& r, const json& v) {
    if (!v.contains("at")) r.Fail("needs \"at\", its distance along the road");
    return r.Member("at").Float(v["at"], 0, kMaxLength);
}

// A row comes in two forms: one gate written straight into the row, or a "left" and "right"
// object. Either way the result is a GateRowDef with one or two gates. Rows stay in file order,
// which ReadCourse relies on to name them in messages.
std::vector<GateRowDef> ReadGates(const Reader& r, const json& v) {
    std::vector<GateRowDef> rows;
    r.RequireArray(v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Reader e = r.Element(i);
        const json& row = v[i];
        e.RequireObject(row, {"at", "type", "unit", "operation", "value", "left", "right"});
        GateRowDef def;
        def.at = ReadAt(e, row);
        // One side is enough to treat the row as a pair; the loop below then refuses it if the
        // other side is missing.
        const bool pair = row.contains("left") || row.contains("right");
        if (pair) {
            for (const char* own : {"type", "unit", "operation", "value"})
                if (row.contains(own))
                    e.Fail(fmt::format("a row with \"left\" and \"right\" gates has no \"{}\" of its own", own));
            // The order is fixed here, not by the file: for a pair, gates[0] is the left gate and
            // gates[1] the right one.
            for (const char* side : {"left", "right"}) {
                if (!row.contains(side)) e.Fail(fmt::format("a side-by-side pair needs both \"left\" and \"right\""));
                def.gates.push_back(ReadGate(e.Member(side), row[side], false));
            }
        } else {
            def.gates.push_back(ReadGate(e, row, true));
        }
        rows.push_back(std::move(def));
    }
    return rows;
}

// The upgrade is picked before the multiplier because it selects the allowed range: a damage gate
// may go down to 0, a fire-rate gate only to 0.1.
std::vector<UpgradeGateDef> ReadUpgradeGates(const Reader& r, const json& v) {
    std::vector<UpgradeGateDef> out;
    r.RequireArray(v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Reader e = r.Element(i);
        const json& g = v[i];
        e.RequireObject(g, {"at", "upgrade", "multiplier", "side"});
        UpgradeGateDef def;
        def.at = ReadAt(e, g);
        for (const char* required : {"upgrade", "multiplier"})
            if (!g.contains(required)) e.Fail(fmt::format("an upgrade gate needs \"{}\"", required));
        def.upgrade = Pick(e.Member("upgrade"), g["upgrade"], kUpgrades, "upgrade");
        // A fire-rate boost divides the shot interval, so it must be above 0.
        def.multiplier = def.upgrade == UpgradeGate::Upgrades::FireRate
                             ? e.Member("multiplier").Float(g["multiplier"], 0.1f, 10)
                             : e.Member("multiplier").Float(g["multiplier"], 0, 1000);
        if (g.contains("side")) def.side = Pick(e.Member("side"), g["side"], kSides, "side");
        out.push_back(def);
    }
    return out;
}

// Reads the bridges; the plank's reach is checked once the heading where each stands is known.
std::vector<BridgeDef> ReadBridges(const Reader& r, const json& v, const RoadDef& road,
                                   std::vector<bool>& offsetGiven) {
    std::vector<BridgeDef> out;
    r.RequireArray(v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Reader e = r.Element(i);
        const json& b = v[i];
        e.RequireObject(b, {"at", "length", "moving", "plankWidth", "offset"});
        BridgeDef def;
        def.at = ReadAt(e, b);
        if (b.contains("length")) {
            const Reader l = e.Member("length");
            // Gives 0 and negative lengths a clearer message than the range would. A value that is
            // no number skips this test and goes to Float, which also refuses lengths between 0
            // and 0.5.
            if (b["length"].is_number() && !(b["length"].get<double>() > 0))
                l.Fail(fmt::format("a length must be above 0, not {}", b["length"].get<double>()));
            def.length = l.Float(b["length"], 0.5f, 50);
        }
        if (b.contains("moving")) {
            if (!b["moving"].is_boolean()) e.Member("moving").Fail("expected true or false");
            def.moving = b["moving"].get<bool>();
        }
        if (b.contains("plankWidth")) def.plankWidth = e.Member("plankWidth").Float(b["plankWidth"], 1, road.width);
        // One entry per bridge, in step with `out`. The default offset of a moving plank depends
        // on the heading, so ReadCourse must know whether the file gave one, even if it gave the
        // default value.
        offsetGiven.push_back(b.contains("offset"));
        if (b.contains("offset")) def.offset = e.Member("offset").Float(b["offset"], -road.width, road.width);
        out.push_back(def);
    }
    return out;
}

// A plank's stretch of the road across, as its centre moves: a moving plank slides 12 toward world +x.
std::pair<float, float> PlankSweep(const BridgeDef& b, Direction heading) {
    // A fixed plank has a sweep of no width, so the caller can use one reach test for both kinds.
    if (!b.moving) return {b.offset, b.offset};
    // Offsets count to the right of the heading. On a Back stretch that is world -x, so the slide
    // lowers the offset: 6 runs down to -6, while on a Forward stretch -6 runs up to 6.
    return heading == Direction::Back ? std::pair{b.offset - 12.0f, b.offset} : std::pair{b.offset, b.offset + 12.0f};
}

// The head count after gate `g` for a crowd of `n`; a year gate leaves it. Held far below overflow.
std::int64_t MostAfter(const GateDef& g, std::int64_t n) {
    // Time gates change the year and not the number of heads, so they pass `n` through.
    if (g.type != Gate::GateType::Math) return n;
    const std::int64_t v = g.value;
    std::int64_t after = n;
    switch (g.mathOperation) {
        case Gate::MathOperation::Add:
            after = n + v;
            break;
        case Gate::MathOperation::Subtract:
            // More heads cannot be lost than there are, so 5 less 8 gives 0 and not -3.
            after = std::max<std::int64_t>(0, n - v);
            break;
        case Gate::MathOperation::Multiply:
            after = n * v;
            break;
        case Gate::MathOperation::Divide:
            // Whole-number division drops the rest: 7 divided by 2 leaves 3. The test guards the
            // divisor for a GateDef that did not come through ReadGate's range.
            after = v > 0 ? n / v : n;
            break;
    }
    // With `n` at most 2^40 and a factor of at most 100 from ReadGate, the product stays below
    // 2^47, far inside 64 bits.
    return std::min<std::int64_t>(after, std::int64_t{1} << 40);
}

}  // namespace

// Fills the course step by step, each check using what the steps before it stored. `speed` must be
// the level's final forward speed, since the measured turns and the gate spacing depend on it.
CourseDef ReadCourse(const Reader& root, const json& doc, float speed) {
    CourseDef c;
    // Each of these needs a road to stand on. A new kind of placed thing belongs in this test too,
    // or a file without a road would have it ignored by the early return below.
    const bool placed = doc.contains("gates") || doc.contains("upgradeGates") || doc.contains("bridges") ||
                        doc.contains("stopShooting") || doc.contains("finish") || doc.contains("formation") ||
                        doc.contains("traps") || doc.contains("barrels") || doc.contains("pits") ||
                        doc.contains("pets");
    if (!doc.contains("road")) {
        if (placed)
            root.Member("road").Fail("gates, upgrade gates, bridges and the marks stand on a road: add \"road\"");
        // `road` stays unset and the rest keeps its defaults; callers must expect a course without
        // a road.
        return c;
    }
    c.road = ReadRoad(root.Member("road"), doc["road"]);
    // The measure turns the list of pieces into distances: the total length, the turns and the
    // heading at each point. Corners are checked right after, before anything is placed along that
    // path.
    c.measure = RoadMeasure::Of(c.road->pieces, c.road->width, speed);
    CheckCorners(root, *c.road, c.measure, speed);
    const float length = c.measure.length;

    // Checks one thing placed at `at` that reaches `before` back and `after` on along the road: after the
    // start, before `limit`, off the turns. Messages give the file's own `at`; `note` says where a default
    // place came from.
    auto place = [&](const Reader& r, float at, float before, float after, float limit, const char* limitName,
                     const std::string& note = "") {
        const Reader member = r.Member("at");
        // The stretch the thing occupies. A gate at 30 reaches half a unit each way and covers
        // 29.5 to 30.5, while a bridge covers only the road from its "at" onward.
        const float from = at - before, to = at + after;
        // The suggested distance adds `before`, so a thing moved there has its near edge, and not
        // its middle, at the nearest allowed point.
        if (from < kNearestToStart)
            member.Fail(fmt::format("{}{} is too near the start: the crowd stands there (use at least {})", at, note,
                                    kNearestToStart + before));
        if (to > limit) {
            if (after > 0)
                member.Fail(fmt::format("{}{} reaches {} past {} at {:.1f}", at, note, to, limitName, limit));
            member.Fail(fmt::format("{}{} is past {} at {:.1f}", at, note, limitName, limit));
        }
        if (const RoadMeasure::Turn* t = c.measure.TurnAt(from, to))
            member.Fail(
                fmt::format("{}{} stands in the turn of road.pieces[{}], from {:.1f} to {:.1f}; put it on "
                            "a straight stretch",
                            at, note, t->piece, t->start, t->end));
    };

    // The finish and its level-end places, then the stop-shooting mark before it.
    const Reader finish = root.Member("finish");
    // A road 100 long puts the finish at 85 and, by default, the stop-shooting mark at 75. On a
    // very short road these defaults can themselves fail the checks, which is why the notes tell
    // the author where the number came from.
    c.finishAt = length - 15.0f;
    std::string finishNote = fmt::format(" (the default: 15 before the end of the road, {:.1f} long)", length);
    if (doc.contains("finish")) {
        const json& f = doc["finish"];
        finish.RequireObject(f, {"at", "spots"});
        if (f.contains("at")) {
            c.finishAt = finish.Member("at").Float(f["at"], 0, kMaxLength);
            // The place now comes from the file, so messages must not call it a default.
            finishNote.clear();
        }
        if (f.contains("spots")) c.finishSpots = finish.Member("spots").Int(f["spots"], 0, 1000);
    }
    // Checked before everything else because the finish is the limit for the mark, the gates, the
    // upgrade gates and the bridges.
    place(finish, c.finishAt, 0, 0, length, "the end of the road", finishNote);
    if (c.finishSpots > 0) {
        // Rounds up to whole rows: with 5 to a row, 11 places make (11 + 4) / 5 = 3 rows. The
        // depth then counts the gaps between rows, one fewer than the rows, on top of the distance
        // to the first.
        const int rows = (c.finishSpots + kSpotsPerRow - 1) / kSpotsPerRow;
        const float depth = kSpotsFrom + static_cast<float>(rows - 1) * kSpotSpacing;
        if (c.finishAt + depth > length)
            finish.Member("spots").Fail(
                fmt::format("{} places need {:.1f} of road past the finish line; the road ends "
                            "{:.1f} past it",
                            c.finishSpots, depth, length - c.finishAt));
        // Being on the road is not enough: the stretch from the finish line to the last row must
        // also be free of turns.
        if (const RoadMeasure::Turn* t = c.measure.TurnAt(c.finishAt, c.finishAt + depth))
            finish.Member("spots").Fail(
                fmt::format("the places past the finish reach into the turn of road.pieces[{}]", t->piece));
    }
    const Reader stop = root.Member("stopShooting");
    // Follows the finish whether that was given or defaulted, so moving only the finish moves the
    // mark with it.
    c.stopShootingAt = c.finishAt - 10.0f;
    std::string stopNote = " (the default: 10 before the finish line)";
    if (doc.contains("stopShooting")) {
        const json& st = doc["stopShooting"];
        stop.RequireObject(st, {"at"});
        if (st.contains("at")) {
            c.stopShootingAt = stop.Member("at").Float(st["at"], 0, kMaxLength);
            stopNote.clear();
        }
    }
    place(stop, c.stopShootingAt, 0, 0, c.finishAt, "the finish line", stopNote);

    if (doc.contains("gates")) {
        const Reader gates = root.Member("gates");
        c.gates = ReadGates(gates, doc["gates"]);
        for (std::size_t i = 0; i < c.gates.size(); ++i)
            place(gates.Element(i), c.gates[i].at, kGateHalfDepth, kGateHalfDepth, c.finishAt, "the finish line");
        // Rows in distance order, each far enough past the one before that the crowd's cool-down is over.
        std::vector<std::size_t> order(c.gates.size());
        // Sorts positions instead of the rows themselves, so c.gates keeps the file's order and
        // messages can name the element as written. The stable sort leaves rows at the same
        // distance in file order.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return c.gates[a].at < c.gates[b].at; });
        // With a cool-down of 0.75 s, a speed of 8 gives 0.75 * 8 + 1 = 7 units between rows.
        const float spacing = CrowdController::kGateCooldown * speed + kGateSpacingSlack;
        // Checking neighbours is enough, because in sorted order other rows are at least as far
        // away.
        for (std::size_t k = 1; k < order.size(); ++k) {
            const float gap = c.gates[order[k]].at - c.gates[order[k - 1]].at;
            if (gap < spacing)
                gates.Element(order[k]).Member("at").Fail(fmt::format(
                    "{} is {:.1f} after gates[{}]; the crowd ignores a gate within {} s of the last, so rows need "
                    "{:.1f} "
                    "between them at forwardSpeed {} (for two gates side by side use \"left\" and \"right\")",
                    c.gates[order[k]].at, gap, order[k - 1], CrowdController::kGateCooldown, spacing, speed));
        }
        // What the road holds: a crowd of one that takes the larger gate of every row must stay within
        // the crowd's ceiling (a bigger starting crowd is held to it while playing).
        std::int64_t most = 1;
        // Walks the rows in the order the crowd meets them, carrying the largest count so far.
        // Taking the larger gate each time gives the true maximum, since no operation turns a
        // bigger crowd into a smaller one than a lesser crowd would get. From 1, a row of add 10
        // or multiply by 5 gives 11, and a following multiply by 3 gives 33.
        for (std::size_t k = 0; k < order.size(); ++k) {
            std::int64_t best = 0;
            for (const GateDef& g : c.gates[order[k]].gates) best = std::max(best, MostAfter(g, most));
            most = best;
            if (most > Spawner::kMaxCount)
                gates.Element(order[k]).Fail(fmt::format(
                    "a crowd of one that takes the larger gate of every row has {} members after this row; the road "
                    "holds at most {} (past that the pack fills it from wall to wall and cannot be steered), so keep "
                    "what the gates make within {}",
                    most, Spawner::kMaxCount, Spawner::kMaxCount));
        }
    }
    if (doc.contains("upgradeGates")) {
        const Reader ups = root.Member("upgradeGates");
        c.upgradeGates = ReadUpgradeGates(ups, doc["upgradeGates"]);
        for (std::size_t i = 0; i < c.upgradeGates.size(); ++i)
            place(ups.Element(i), c.upgradeGates[i].at, kGateHalfDepth, kGateHalfDepth, c.finishAt, "the finish line");
        // Upgrade gates have no cool-down: a crowd takes every one it touches, so two side by side are
        // both taken by a crowd that meets both, not a choice between them.
        for (std::size_t j = 1; j < c.upgradeGates.size(); ++j) {
            const UpgradeGateDef& b = c.upgradeGates[j];
            for (std::size_t i = 0; i < j; ++i) {
                const UpgradeGateDef& a = c.upgradeGates[i];
                // Two triggers half a unit deep each way overlap when their centres are less than
                // 1 apart: 20 and 20.8 do, 20 and 21 only touch and pass.
                if (std::fabs(a.at - b.at) >= 2 * kGateHalfDepth) continue;
                if (a.side == GateSide::Full || b.side == GateSide::Full || a.side == b.side)
                    ups.Element(j).Member("at").Fail(fmt::format("{} stands on upgradeGates[{}] at {}", b.at, i, a.at));
                // Past the test above the two can only be a left and a right gate, which is
                // allowed as long as they boost different things.
                if (a.upgrade == b.upgrade)
                    ups.Element(j).Fail(fmt::format(
                        "beside upgradeGates[{}], which boosts the same thing: upgrade gates have no cool-down, so a "
                        "crowd that touches both takes both and the second replaces the first's amount; give a pair "
                        "one fire-rate and one damage gate",
                        i));
            }
        }
    }
    if (doc.contains("bridges")) {
        const Reader bridges = root.Member("bridges");
        std::vector<bool> offsetGiven;
        c.bridges = ReadBridges(bridges, doc["bridges"], *c.road, offsetGiven);
        const float half = c.road->width * 0.5f;
        for (std::size_t i = 0; i < c.bridges.size(); ++i) {
            BridgeDef& b = c.bridges[i];
            const Reader e = bridges.Element(i);
            // This has to come before the heading is looked up: once the bridge is known to be
            // clear of turns, the heading at its start holds for its whole length.
            place(e, b.at, 0, b.length, c.finishAt, "the finish line");
            const Direction heading = c.measure.HeadingAt(b.at);
            if (b.moving && heading != Direction::Forward && heading != Direction::Back)
                e.Member("moving").Fail(
                    fmt::format("a moving plank slides along world x, across the road only where it "
                                "runs Forward or Back; here it runs {}",
                                HeadingName(heading)));
            // Chosen so that the 12-unit slide is centred on the road for both headings, running
            // from -6 to 6 either way.
            if (b.moving && !offsetGiven[i]) b.offset = heading == Direction::Back ? 6.0f : -6.0f;
            // Only a fixed plank must lie wholly on the road: on one 12 wide, a plank of 4 may sit
            // at most 4 off the centre. The small tolerance keeps rounding from refusing a plank
            // that ends exactly at the edge.
            if (!b.moving && std::fabs(b.offset) + b.plankWidth * 0.5f > half + 1e-4f)
                e.Member("offset").Fail(fmt::format("a fixed plank {} wide at {} leaves the road (half-width {})",
                                                    b.plankWidth, b.offset, half));
            // The crowd's centre keeps within 4 of the centre line: the plank must come within its reach.
            const auto [lo, hi] = PlankSweep(b, heading);
            // A crowd centre at its limit can still touch a plank whose middle lies half a plank
            // further out: with a limit of 4 and a plank of 4 that is 6. The sweep must meet the
            // range from -6 to 6, ends included.
            const float reach = Spawner::kCentreLimit + b.plankWidth * 0.5f;
            if (lo > reach || hi < -reach)
                e.Member("offset").Fail(
                    fmt::format("the plank never comes within {} of the centre line, where the crowd can run", reach));
            // Both starts must lie before the other's end for an overlap, so a bridge at 20 with
            // length 5 and another at 25 may follow each other directly. Earlier bridges were
            // compared with one another in earlier rounds.
            for (std::size_t j = 0; j < i; ++j)
                if (b.at < c.bridges[j].at + c.bridges[j].length && c.bridges[j].at < b.at + b.length)
                    e.Member("at").Fail(fmt::format("overlaps bridges[{}]", j));
        }
    }
    // Comes last so that it receives a course whose road, measure, finish, gates and bridges are
    // already filled in and checked.
    ReadHazards(root, doc, c, speed);
    return c;
}

}  // namespace content

// The road members of a level file, in process: what they read into, the designer's mistakes named
// by file and member, and the reader's measure of the road agreeing with the road the scene builds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/ContentError.h"
#include "content/LevelFile.h"
#include "crowd/RoadBuilder.h"
#include "platform/Engine.h"
#include "platform/Files.h"

namespace {

using Direction = MovementController::Direction;

// "(no error)" is also an expected value here: table rows and doc examples that must be accepted
// compare against this text, so its wording has to stay in step with them.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const content::ContentError& e) {
        return e.what();
    }
    return "(no error)";
}

// A level of `members` around a 200-long road with a right turn after 80.
std::string Level(const std::string& members) {
    // members is spliced in after the road and carries no outer braces. The comma is added only
    // when something follows it, since a trailing comma is not valid JSON. The road is fixed, so
    // rows that test the road's own members write out their whole level.
    return R"({"road": {"pieces": [{"straight": 80}, {"corner": "right"}, {"straight": 120}]})" +
           (members.empty() ? "" : ", " + members) + "}";
}

TEST(CourseFile, ReadsTheRoadAndWhatStandsOnIt) {
    const content::LevelData level = content::ParseLevel(Level(R"("forwardSpeed": 10, "horizontalSensitivity": 0.03,
            "gates": [{"at": 20, "type": "math", "operation": "multiply", "value": 3},
                      {"at": 40, "left": {"type": "time", "unit": "week", "operation": "subtract", "value": 96},
                                 "right": {"type": "time", "operation": "percentage", "value": -10}}],
            "upgradeGates": [{"at": 60, "upgrade": "damage", "multiplier": 5, "side": "right"}],
            "bridges": [{"at": 50, "length": 4, "moving": true}],
            "finish": {"at": 150, "spots": 25}, "stopShooting": {"at": 140})"),
                                                         "l.json");
    // Both values differ from the defaults checked on the bare road below, 8 and 0.02, so a reader
    // that dropped them would be caught.
    EXPECT_FLOAT_EQ(level.forwardSpeed, 10);
    EXPECT_FLOAT_EQ(level.horizontalSensitivity, 0.03f);
    const content::CourseDef& c = level.course;
    ASSERT_TRUE(c.road);
    // The level gives no width, so this is the default, which is also the smallest width a level
    // may ask for.
    EXPECT_FLOAT_EQ(c.road->width, 10);
    ASSERT_EQ(c.road->pieces.size(), 3u);
    EXPECT_EQ(c.road->pieces[1].kind, RoadPiece::Kind::Corner);
    EXPECT_EQ(c.road->pieces[1].turn, Direction::Right);

    ASSERT_EQ(c.gates.size(), 2u);
    // A row without "left" and "right" still reads into a list, with a single gate in it; a
    // side-by-side row gives two, the left one first.
    ASSERT_EQ(c.gates[0].gates.size(), 1u);
    EXPECT_EQ(c.gates[0].gates[0].type, Gate::GateType::Math);
    EXPECT_EQ(c.gates[0].gates[0].mathOperation, Gate::MathOperation::Multiply);
    EXPECT_EQ(c.gates[0].gates[0].value, 3);
    ASSERT_EQ(c.gates[1].gates.size(), 2u);
    const content::GateDef& weeks = c.gates[1].gates[0];
    EXPECT_EQ(weeks.type, Gate::GateType::Time);
    EXPECT_EQ(weeks.unit, Gate::TimeGateType::Week);
    // Where the operation lands depends on the gate: mathOperation for math, dayOperation for
    // weeks, yearOperation for years. Code that uses a GateDef has to look at type and unit first
    // to know which of them counts.
    EXPECT_EQ(weeks.dayOperation, Gate::DayOperation::Subtract);
    const content::GateDef& percent = c.gates[1].gates[1];
    EXPECT_EQ(percent.unit, Gate::TimeGateType::Year) << "a time gate counts years unless it says otherwise";
    EXPECT_EQ(percent.yearOperation, Gate::YearOperation::Percentage);
    EXPECT_EQ(percent.value, -10);

    ASSERT_EQ(c.upgradeGates.size(), 1u);
    EXPECT_EQ(c.upgradeGates[0].upgrade, UpgradeGate::Upgrades::Damage);
    EXPECT_EQ(c.upgradeGates[0].side, content::GateSide::Right);
    ASSERT_EQ(c.bridges.size(), 1u);
    EXPECT_TRUE(c.bridges[0].moving);
    // The level sets no offset for this plank. The road is 10 wide, so its edge lies 5 from the
    // centre line and -6 is 1 beyond it.
    EXPECT_FLOAT_EQ(c.bridges[0].offset, -6) << "a moving plank starts left of a road running Forward";
    EXPECT_FLOAT_EQ(c.finishAt, 150);
    EXPECT_EQ(c.finishSpots, 25);
    EXPECT_FLOAT_EQ(c.stopShootingAt, 140);

    // Left out: the finish 15 before the road's end, the mark 10 before the finish, 100 places.
    const content::LevelData plain = content::ParseLevel(Level(""), "l.json");
    EXPECT_FLOAT_EQ(plain.forwardSpeed, 8);
    EXPECT_FLOAT_EQ(plain.horizontalSensitivity, 0.02f);
    // Counted back from the measured length, which takes in the turn as well as the 80 and 120 of
    // the straights.
    EXPECT_NEAR(plain.course.finishAt, plain.course.measure.length - 15, 1e-3);
    EXPECT_NEAR(plain.course.stopShootingAt, plain.course.finishAt - 10, 1e-3);
    EXPECT_EQ(plain.course.finishSpots, 100);
    EXPECT_FALSE(content::ParseLevel("{}", "l.json").course.road) << "no road: the crowd runs on open ground";
}

// The limits on spacing grow with speed, here the default 8. A straight of 10 puts two corners
// 17.4 apart: 17.4 / 8 = 2.17 s, and 17.4 + 12.6 = 30 is the spacing asked for. A straight of 19
// gives 26.4, or 3.30 s, which is over the 3 s cool-down but still short of 30, so it is refused
// too. For gates, 0.75 s at speed 8 is 6, and the rule asks for 7.0, so a row at 25 is too close
// to one at 20.
TEST(CourseFile, MistakesAreNamedByFileAndMember) {
    struct Case {
        std::string text;
        const char* expect;
    } cases[] = {
        {R"({"gates": []})", "l.json: road: gates, upgrade gates, bridges and the marks stand on a road"},
        {R"({"road": {"pieces": []}})", "l.json: road.pieces: a road needs at least one piece"},
        {R"({"road": {"pieces": [{"straight": 50}, {"corner": "up"}]}})",
         "l.json: road.pieces[1].corner: unknown turn \"up\" (use \"left\" or \"right\")"},
        {R"({"road": {"pieces": [{"straight": 50}, {"straight": -5}]}})",
         "l.json: road.pieces[1].straight: a length must be above 0, not -5"},
        {R"({"road": {"pieces": [{"straight": 50, "corner": "left"}]}})",
         "l.json: road.pieces[0]: a piece is either {\"straight\": LENGTH} or {\"corner\": \"left\" or \"right\"}"},
        {R"({"road": {"pieces": [{"corner": "left"}, {"straight": 50}]}})",
         "l.json: road.pieces[0]: the road before this corner is 0.0 long; at forwardSpeed 8 the crowd needs"},
        {R"({"road": {"pieces": [{"straight": 50}, {"corner": "right"}, {"straight": 10}, {"corner": "left"},
            {"straight": 50}]}})",
         "l.json: road.pieces[3]: this corner comes 17.4 after the previous one on the centre line (2.17 s at "
         "forwardSpeed 8); the crowd ignores a corner within 3 s of the last, and one steered 4 off the centre line "
         "meets it up to 4 sooner, so make the road between them 12.6 longer"},
        // 3.25 s apart on the centre line: a crowd steered to the inside of the turns would miss the second.
        {R"({"road": {"pieces": [{"straight": 50}, {"corner": "right"}, {"straight": 19}, {"corner": "right"},
            {"straight": 50}]}})",
         "l.json: road.pieces[3]: this corner comes 26.4 after the previous one on the centre line (3.30 s at "
         "forwardSpeed 8);"},
        {R"({"road": {"pieces": [{"straight": 50}], "width": 8}})", "l.json: road.width: 8 is outside 10 to 40"},
        {R"({"road": {"pieces": [{"straight": 50}], "surfaceColour": [1, 0]}})",
         "l.json: road.surfaceColour: expected an array of three numbers"},
        {R"({"forwardSpeed": 20})", "l.json: forwardSpeed: 20 is outside 6 to 12"},
        {Level(R"("gates": [{"at": 20, "type": "math", "operation": "power", "value": 2}])"),
         "l.json: gates[0].operation: unknown operation \"power\" (use \"add\", \"subtract\", \"multiply\" or "
         "\"divide\")"},
        {Level(R"("gates": [{"at": 20, "type": "math", "operation": "percentage", "value": 2}])"),
         "l.json: gates[0].operation: math gates \"add\", \"subtract\", \"multiply\" or \"divide\""},
        {Level(R"("gates": [{"at": 20, "type": "magic", "operation": "add", "value": 2}])"),
         "l.json: gates[0].type: unknown gate type \"magic\" (use \"math\" or \"time\")"},
        {Level(R"("gates": [{"at": 20, "type": "math", "operation": "divide", "value": 0}])"),
         "l.json: gates[0].value: 0 is outside 1 to 100"},
        {Level(R"("gates": [{"at": 20, "type": "math", "unit": "day", "operation": "add", "value": 2}])"),
         "l.json: gates[0].unit: a math gate counts heads and has no unit"},
        {Level(R"("gates": [{"at": 20, "type": "time", "unit": "decade", "operation": "add", "value": 2}])"),
         "l.json: gates[0].unit: unknown unit \"decade\" (use \"day\", \"week\", \"month\" or \"year\")"},
        {Level(R"("gates": [{"at": 20, "type": "time", "unit": "day", "operation": "multiply", "value": 2}])"),
         "l.json: gates[0].operation: day, week and month gates \"add\" or \"subtract\"; \"multiply\" needs the unit "
         "\"year\""},
        {Level(R"("gates": [{"at": 20, "type": "time", "operation": "add"}])"),
         "l.json: gates[0]: a gate needs \"value\""},
        {Level(R"("gates": [{"at": 20, "left": {"type": "math", "operation": "add", "value": 2}}])"),
         "l.json: gates[0]: a side-by-side pair needs both \"left\" and \"right\""},
        {Level(R"("gates": [{"at": 20, "value": 3, "left": {}, "right": {}}])"),
         "l.json: gates[0]: a row with \"left\" and \"right\" gates has no \"value\" of its own"},
        {Level(R"("gates": [{"at": 20, "type": "math", "operation": "add", "value": 2},
                             {"at": 25, "type": "math", "operation": "add", "value": 2}])"),
         "l.json: gates[1].at: 25 is 5.0 after gates[0]; the crowd ignores a gate within 0.75 s of the last, so rows "
         "need 7.0 between them at forwardSpeed 8"},
        {Level(R"("gates": [{"at": 1, "type": "math", "operation": "add", "value": 2}])"),
         "l.json: gates[0].at: 1 is too near the start: the crowd stands there (use at least 3.5)"},
        {Level(R"("gates": [{"at": 83, "type": "math", "operation": "add", "value": 2}])"),
         "l.json: gates[0].at: 83 stands in the turn of road.pieces[1]"},
        {Level(R"("gates": [{"at": 200, "type": "math", "operation": "add", "value": 2}])"),
         "l.json: gates[0].at: 200 reaches 200.5 past the finish line"},
        {Level(R"("gates": [{"at": 20, "type": "math", "operation": "add", "value": 999},
                             {"at": 40, "type": "math", "operation": "multiply", "value": 20}])"),
         "l.json: gates[0]: a crowd of one that takes the larger gate of every row has 1000 members after this row; "
         "the road holds at most 150 (past that the pack fills it from wall to wall and cannot be steered)"},
        {Level(R"("gates": [{"at": 40, "type": "math", "operation": "add", "value": 60},
                             {"at": 20, "left": {"type": "math", "operation": "add", "value": 1},
                                        "right": {"type": "math", "operation": "multiply", "value": 100}}])"),
         "l.json: gates[0]: a crowd of one that takes the larger gate of every row has 160 members after this row"},
        {Level(R"("gates": [{"at": 20, "type": "math", "operation": "multiply", "value": 100},
                             {"at": 30, "type": "time", "operation": "multiply", "value": 1000},
                             {"at": 40, "type": "math", "operation": "add", "value": 50}])"),
         "(no error)"},
        {Level(R"("upgradeGates": [{"at": 20, "upgrade": "speed", "multiplier": 2}])"),
         "l.json: upgradeGates[0].upgrade: unknown upgrade \"speed\" (use \"fireRate\" or \"damage\")"},
        {Level(R"("upgradeGates": [{"at": 20, "upgrade": "fireRate", "multiplier": 0}])"),
         "l.json: upgradeGates[0].multiplier: 0 is outside 0.1 to 10"},
        {Level(R"("upgradeGates": [{"at": 20, "upgrade": "damage", "multiplier": 2, "side": "middle"}])"),
         "l.json: upgradeGates[0].side: unknown side \"middle\" (use \"full\", \"left\" or \"right\")"},
        {Level(R"("upgradeGates": [{"at": 20, "upgrade": "fireRate", "multiplier": 2, "side": "left"},
                                    {"at": 20.5, "upgrade": "fireRate", "multiplier": 1.5, "side": "right"}])"),
         "l.json: upgradeGates[1]: beside upgradeGates[0], which boosts the same thing: upgrade gates have no "
         "cool-down, so a crowd that touches both takes both"},
        {Level(R"("upgradeGates": [{"at": 20, "upgrade": "fireRate", "multiplier": 2},
                                    {"at": 20, "upgrade": "damage", "multiplier": 5, "side": "right"}])"),
         "l.json: upgradeGates[1].at: 20 stands on upgradeGates[0] at 20"},
        {Level(R"("upgradeGates": [{"at": 20, "upgrade": "fireRate", "multiplier": 2, "side": "left"},
                                    {"at": 20, "upgrade": "damage", "multiplier": 5, "side": "right"},
                                    {"at": 21, "upgrade": "fireRate", "multiplier": 3, "side": "left"}])"),
         "(no error)"},
        {Level(R"("bridges": [{"at": 120, "moving": true}])"),
         "l.json: bridges[0].moving: a moving plank slides along world x, across the road only where it runs Forward "
         "or Back; here it runs Right"},
        {Level(R"("bridges": [{"at": 20, "length": -2}])"),
         "l.json: bridges[0].length: a length must be above 0, not -2"},
        {Level(R"("bridges": [{"at": 20, "plankWidth": 4, "offset": 4}])"),
         "l.json: bridges[0].offset: a fixed plank 4 wide at 4 leaves the road (half-width 5)"},
        {Level(R"("bridges": [{"at": 20, "moving": true, "offset": 9, "plankWidth": 2}])"),
         "l.json: bridges[0].offset: the plank never comes within 5 of the centre line"},
        {Level(R"("bridges": [{"at": 20, "length": 10}, {"at": 25}])"), "l.json: bridges[1].at: overlaps bridges[0]"},
        {Level(R"("finish": {"at": 250})"), "l.json: finish.at: 250 is past the end of the road at"},
        {Level(R"("finish": {"at": 190, "spots": 200})"),
         "l.json: finish.spots: 200 places need 19.1 of road past the finish line; the road ends"},
        {Level(R"("finish": {"at": 150}, "stopShooting": {"at": 160})"),
         "l.json: stopShooting.at: 160 is past the finish line at 150.0"},
        {R"({"road": {"pieces": [{"straight": 10}]}})",
         "l.json: finish.at: -5 (the default: 15 before the end of the road, 10.0 long) is too near the start"},
    };
    // The crowd is counted along the road from one member, with the larger result of each row: 1 +
    // 999 = 1000 fails at once. In the next level the row at 20 comes first although it is written
    // second: the larger of 1 + 1 and 1 x 100 is 100, then 100 + 60 = 160 at 40, reported under
    // its place in the file, gates[0]. A multiply by 100 and an add of 50 give exactly 150 and
    // pass; the time gate between them does not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No engine is started in this test: parsing alone has to find these mistakes, before a
        // scene is built.
        const std::string msg = Message([&] { content::ParseLevel(c.text, "l.json"); });
        // For the "(no error)" rows this asserts that the level is accepted. The upgrade rows show
        // where the border runs: the same upgrade on opposite sides 0.5 apart is refused, while
        // different upgrades side by side at 20 pass, and so does a second fireRate on the left at
        // 21.
        EXPECT_EQ(msg.rfind(c.expect, 0), 0u) << msg;
    }
}

// The reader places things against its own measure of the road; it must agree with the road that is
// built, at every speed the corners allow.
TEST(CourseFile, TheMeasuredRoadIsTheBuiltRoad) {
    // These speeds include both ends of the range a level may set, 6 and 12. Measure and plan must
    // be given the same one.
    for (float speed : {6.0f, 8.0f, 10.0f, 12.0f}) {
        SCOPED_TRACE(speed);
        // Each pass has its own Engine, created before BuildRoad runs and destroyed with the pass,
        // so no road is built in the engine of an earlier speed.
        engine::Engine engine;
        content::RoadDef def;
        // Turns both ways, two straights in a row where one piece ends without a turn, and a
        // straight after the last corner. The pieces do not pass through ParseLevel, so its rules
        // on corner spacing do not apply here.
        def.pieces = {RoadPiece::Straight(40),
                      RoadPiece::Corner(Direction::Left),
                      RoadPiece::Straight(50),
                      RoadPiece::Straight(10),
                      RoadPiece::Corner(Direction::Right),
                      RoadPiece::Straight(30),
                      RoadPiece::Corner(Direction::Right),
                      RoadPiece::Straight(60)};
        // The width comes from an untouched RoadDef, while the plan below is given only speed and
        // pieces. Agreement therefore also rests on the defaults of the two types matching; a
        // change to one needs the same change to the other.
        const RoadMeasure m = RoadMeasure::Of(def.pieces, def.width, speed);
        RoadPlan plan;
        plan.forwardSpeed = speed;
        plan.pieces = def.pieces;
        const RoadLayout built = BuildRoad(plan);
        // An ASSERT, because the loop uses an index from m.turns on cornerDistances, and a shorter
        // list would be read past its end.
        ASSERT_EQ(m.turns.size(), built.cornerDistances.size());
        for (std::size_t i = 0; i < m.turns.size(); ++i) {
            EXPECT_NEAR(m.turns[i].start, built.cornerDistances[i], 1e-3);
            // Through the turn the heading swings; past its end the path runs straight on the new one.
            EXPECT_EQ(built.At(m.turns[i].end + 0.5f).heading, m.HeadingAt(m.turns[i].end + 0.5f));
            // Equal yaw at 0.5 and at 3 past the measured end means the swing is over by then;
            // with an end measured too early the road would still be turning.
            EXPECT_NEAR(built.At(m.turns[i].end + 0.5f).yaw, built.At(m.turns[i].end + 3.0f).yaw, 1e-3);
            // Between 0.5 before the turn and 0.5 after it the yaw must change by a quarter turn,
            // with 1 degree of slack; abs takes left and right alike. A start measured too late or
            // an end too early would leave part of the swing outside and the difference under 89.
            EXPECT_GT(std::abs(built.At(m.turns[i].start - 0.5f).yaw - built.At(m.turns[i].end + 0.5f).yaw), 89.0f);
        }
        // The straight after the last corner moves no corner distance, so a wrong length for it
        // shows up here.
        EXPECT_NEAR(m.length, built.length, 1e-3);
        // The heading goes from Forward to Left, back to Forward, then to Right. It is asked for
        // at exactly the full length, so HeadingAt has to accept the road's end itself.
        EXPECT_EQ(m.HeadingAt(m.length), Direction::Right) << "left, right, right from Forward";
    }
}

// Level designers copy the levels doc's examples: each level file example there (the build list's is
// another file) must be a level the game takes.
TEST(CourseFile, TheLevelsDocExamplesAreLevelsTheGameTakes) {
    const std::string doc = engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/../docs/levels.md");
    int examples = 0;
    // The loop header searches on from at, so the body has to move at past the example before it
    // skips or checks it.
    for (std::size_t at = doc.find("```json\n"); at != std::string::npos; at = doc.find("```json\n", at)) {
        // Steps over the eight characters of the opening fence: three backticks, "json" and the
        // line break.
        at += 8;
        const std::size_t end = doc.find("```", at);
        // An example that is never closed must stop the test: with end at npos, end + 3 would wrap
        // round to 2 and the search would begin again near the top of the doc, over and over.
        ASSERT_NE(end, std::string::npos);
        const std::string example = doc.substr(at, end - at);
        at = end + 3;
        if (example.find("\"scenes\"") != std::string::npos) continue;
        ++examples;
        EXPECT_EQ(Message([&] { content::ParseLevel(example, "levels.md example"); }), "(no error)") << example;
    }
    // Without a minimum the test could pass on nothing: with no matching fence in the doc, the
    // loop body never runs.
    EXPECT_GE(examples, 2) << "the doc's examples are marked ```json";
}

}  // namespace

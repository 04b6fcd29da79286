// Runs down real roads, seen from outside: small fixture levels (tests/e2e/levels/) played through the
// executable with `--level`, and the shipped levels played to their finish by the scripts in
// tests/e2e/scripts/levels/.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Harness.h"
#include "evolution/YearManager.h"
#include "platform/Files.h"

namespace e2e {
namespace {

using nlohmann::json;

std::string Fixture(const std::string& name) { return std::string(ERACROWD_TESTS_DIR) + "/levels/" + name; }

class Road : public GameRun {
  protected:
    void TearDown() override {
        if (std::filesystem::exists(dataDir_ / "log.txt")) {
            const auto made = OnDemandSingletons(LogLines());
            EXPECT_TRUE(made.empty()) << "first: " << made.front();
        }
        GameRun::TearDown();
    }

    std::vector<json> EventsNamed(const std::string& name) const {
        std::vector<json> out;
        for (const json& e : Events())
            if (e.value("event", "") == name) out.push_back(e);
        return out;
    }
};

double X(const json& d) { return d["crowdPosition"][0].get<double>(); }
double Z(const json& d) { return d["crowdPosition"][2].get<double>(); }

// One member, three more through an add gate, three times that through a multiply gate, on to the
// finish: the crowd stops, the level-end view goes live and, with no formation standing, the level is won.
TEST_F(Road, AMultiplyGateGrowsTheCrowdAndTheFinishWinsTheLevel) {
    const RunResult r = Play(
        "wait 0.2\ntap\nwait 1.5\ndump\nwait 1.5\ndump\nwait 3\ndump\n"
        "drag 600 0.5\ndump\ndrag -100 0.2\ndump\nwait 4\ndump\nwait 6\ndump\nwait 1\ndump\n",
        {"--level", Fixture("grow.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 8u) << r.out;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 1) << "before the first gate";
    EXPECT_EQ(r.dumps[1]["crowdCount"], 4) << "+3";
    EXPECT_EQ(r.dumps[2]["crowdCount"], 12) << "x3";

    // Steering hard right: the crowd meets the wall and stops there; a drag back clears the flag.
    const json& atWall = r.dumps[3];
    EXPECT_EQ(atWall["isRightWall"], true);
    EXPECT_EQ(atWall["isLeftWall"], false);
    EXPECT_LE(X(atWall), 4.0 + 1e-6) << "the centre keeps within 4 of the centre line";
    EXPECT_GT(X(atWall), 2.0);
    EXPECT_EQ(r.dumps[4]["isRightWall"], false);
    EXPECT_LT(X(r.dumps[4]), X(atWall));

    const json& running = r.dumps[5];
    EXPECT_EQ(running["crowdLevelEnd"], false);
    EXPECT_EQ(running["liveCamera"], "MainCam");
    const json& finished = r.dumps[6];
    EXPECT_EQ(finished["crowdLevelEnd"], true);
    EXPECT_EQ(finished["liveCamera"], "LevelEndCam");
    EXPECT_NEAR(Z(finished), 110, 1.0) << "the crowd stopped at the finish line";
    EXPECT_EQ(Z(r.dumps[7]), Z(finished)) << "and stays there";
    EXPECT_EQ(r.dumps[7]["uiState"], "WON");
    EXPECT_EQ(r.dumps[7]["crowdCount"], 12);
    EXPECT_EQ(EventsNamed("level_completed").size(), 1u);
}

// Year gates in years, months and weeks carry the crowd through two ages and a year gate back down;
// each change of age is reported once, with its name.
TEST_F(Road, TimeGatesChangeTheAgeAndEachChangeIsReported) {
    const RunResult r = Play("wait 0.2\ntap\nwait 2.5\ndump\nwait 3\ndump\nwait 3\ndump\nwait 3\ndump\n",
                             {"--level", Fixture("ages.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u) << r.out;
    const std::pair<int, const char*> expected[] = {
        {90, "FirstAge"}, {100, "SecondAge"}, {200, "ThirdAge"}, {50, "FirstAge"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.dumps[i]["year"], expected[i].first) << i;
        EXPECT_EQ(r.dumps[i]["age"], expected[i].second) << i;
    }
    const auto evolved = EventsNamed("user_evolved_age");
    ASSERT_EQ(evolved.size(), 3u);
    EXPECT_EQ(evolved[0]["params"]["Age"], "SecondAge");
    EXPECT_EQ(evolved[1]["params"]["Age"], "ThirdAge");
    EXPECT_EQ(evolved[2]["params"]["Age"], "FirstAge");
    for (const json& e : evolved) EXPECT_EQ(e["level"], 1);
}

TEST_F(Road, ASubtractGateThatEmptiesTheCrowdLosesTheLevel) {
    const RunResult r = Play("wait 0.2\ntap\nwait 1.5\ndump\nwait 1\ndump\nwait 1\ndump\nbuttons\n",
                             {"--level", Fixture("empty.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 1);
    EXPECT_EQ(r.dumps[1]["crowdCount"], 0);
    EXPECT_EQ(r.dumps[1]["isLevelEnded"], true);
    EXPECT_EQ(r.dumps[2]["uiState"], "LOST") << "after the file's 0.5 s fail delay";
    ASSERT_EQ(r.buttons.size(), 1u);
    EXPECT_NE(std::find(r.buttons[0].begin(), r.buttons[0].end(), "ReloadButton"), r.buttons[0].end());
    EXPECT_EQ(EventsNamed("level_failed").size(), 1u);
    EXPECT_TRUE(EventsNamed("level_completed").empty());
}

// A right corner turns the heading to Right (the crowd now runs along +x and its right is -z), a left
// corner turns it back; a drag to the crowd's right after the first corner takes the right gate of a pair.
TEST_F(Road, CornersTurnTheHeadingAndSteeringFollowsIt) {
    const RunResult r = Play(
        "wait 0.2\ntap\nwait 3\ndump\nwait 4\ndump\ndrag 150 0.3\ndump\nwait 3\ndump\n"
        "wait 6\ndump\n",
        {"--level", Fixture("corners.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 5u) << r.out;
    const json& first = r.dumps[0];
    EXPECT_EQ(first["heading"], "Forward");
    EXPECT_EQ(X(first), 0.0);

    const json& turned = r.dumps[1];
    EXPECT_EQ(turned["heading"], "Right");
    EXPECT_GT(X(turned), 5.0) << "running along +x";
    const json& steered = r.dumps[2];
    EXPECT_NEAR(Z(steered), Z(turned) - 3.0, 0.1) << "150 px to the crowd's right is 3 units toward -z";
    EXPECT_GT(X(steered), X(turned));
    EXPECT_EQ(r.dumps[3]["crowdCount"], 4) << "the right gate of the pair: x4";

    const json& back = r.dumps[4];
    EXPECT_EQ(back["heading"], "Forward");
    EXPECT_GT(Z(back), Z(steered) + 10.0) << "running along +z again";
}

// A crowd of 130 (a count upgrade of 129) still settling at the start of the road, by the world origin:
// it keeps a round pack inside the road and the drag steers it both ways.
TEST_F(Road, ALargeCrowdSettlingAtTheStartCanBeSteered) {
    const RunResult set = RunBinary({"save", "set", "countUpgradeLevel", "129", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    const RunResult r = Play("wait 0.2\ntap\nwait 0.1\ndump\ndrag 150 0.3\ndump\ndrag -300 0.3\ndump\n",
                             {"--level", Fixture("straight.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 130);
    EXPECT_FALSE(r.dumps[0]["isLeftWall"].get<bool>() && r.dumps[0]["isRightWall"].get<bool>())
        << "a pack that touches both walls at once was flattened across the road";
    EXPECT_GT(r.dumps[1]["roadOffset"].get<double>(), 0.2) << "steered right";
    EXPECT_LT(r.dumps[2]["roadOffset"].get<double>(), r.dumps[1]["roadOffset"].get<double>() - 1.0)
        << "steered back left";
}

// The crowd's ceiling holds whatever feeds it: a saved count upgrade far past it, and a gate that would
// take a large crowd beyond it.
TEST_F(Road, TheCrowdStopsAtItsCeilingOf150) {
    RunResult set = RunBinary({"save", "set", "countUpgradeLevel", "10000", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    RunResult r = Play("wait 0.2\ndump\n", {"--level", Fixture("straight.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 150);
    EXPECT_EQ(CountLog("Spawner: the saved count upgrade level 10000 would start a crowd past its ceiling of 150 "
                       "members; the crowd starts with 150"),
              1);

    // At the top of int, one more member for the level 0 start must not wrap below zero.
    set = RunBinary({"save", "set", "countUpgradeLevel", "2147483647", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    r = Play("wait 0.2\ndump\n", {"--level", Fixture("straight.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 150);

    set = RunBinary({"save", "set", "countUpgradeLevel", "119", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string level = WriteFile("grow.json", R"({"road": {"pieces": [{"straight": 120}]},
        "gates": [{"at": 10, "type": "math", "operation": "multiply", "value": 100}]})");
    r = Play("wait 0.2\ndump\ntap\nwait 2\ndump\n", {"--level", level});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 120);
    EXPECT_EQ(r.dumps[1]["crowdCount"], 150) << "x100 adds only up to the ceiling";
    EXPECT_EQ(CountLog("Spawner: the crowd is at its ceiling of 150 members; 11850 more are not added"), 1);
}

// Two corners as close as the reader allows: a crowd steered to the inside of the turns, the full 4 off
// the centre line, meets the second corner early and must still be past the first one's cool-down.
TEST_F(Road, ACrowdSteeredToTheInsideTurnsAtTheClosestCornersTheReaderAllows) {
    for (const char* turn : {"right", "left"}) {
        SCOPED_TRACE(turn);
        const std::string level = WriteFile(
            std::string(turn) + ".json",
            fmt::format(R"({{"road": {{"pieces": [{{"straight": 50}}, {{"corner": "{0}"}}, {{"straight": 22.7}},
                          {{"corner": "{0}"}}, {{"straight": 150}}]}}}})",
                        turn));
        const int inside = std::string(turn) == "right" ? 250 : -250;
        const RunResult r =
            Play(fmt::format("wait 0.2\ntap\nwait 6.75\ndrag {} 0.3\nwait 10\ndump\n", inside), {"--level", level});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u) << r.out;
        EXPECT_EQ(r.dumps[0]["heading"], "Back") << "both quarter turns taken";
    }
}

// A gap crossed on a plank right of the centre line: a crowd that keeps to the middle falls in and the
// level is lost; one steered onto the plank crosses and finishes.
TEST_F(Road, ACrowdOffThePlankFallsAndOneOnItCrosses) {
    RunResult r = Play("wait 0.2\ntap\nwait 4\ndump\nwait 1\ndump\n", {"--level", Fixture("bridge.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u) << r.out;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 0);
    EXPECT_EQ(r.dumps[1]["uiState"], "LOST");

    r = Play("wait 0.2\ntap\nwait 1\ndrag 150 0.3\nwait 3\ndump\nwait 5\ndump\n", {"--level", Fixture("bridge.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u) << r.out;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 1);
    EXPECT_GT(Z(r.dumps[0]), 30.0) << "past the gap";
    EXPECT_EQ(r.dumps[1]["uiState"], "WON");
}

// Each shipped level played by its script (the choices a good player makes): the crowd grows, crosses
// several ages, turns where the road turns, passes the stop-shooting mark and the finish line, and the
// level is won with the crowd standing.
class ShippedLevel : public Road, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevel, ItsScriptSteersThroughTheGatesToTheFinish) {
    const std::string nn = (GetParam() < 10 ? "0" : "") + std::to_string(GetParam());
    const std::string level = std::string(ERACROWD_ASSETS_DIR) + "/levels/" + nn + ".json";
    const std::string script = engine::ReadTextFile(std::string(ERACROWD_TESTS_DIR) + "/scripts/levels/" + nn + ".txt");
    ASSERT_FALSE(script.empty()) << "no script for level " << nn;
    const RunResult r = Play(script, {"--level", level});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 2u) << r.out;

    const json& end = r.dumps.back();
    EXPECT_EQ(end["uiState"], "WON");
    EXPECT_EQ(end["crowdLevelEnd"], true);
    EXPECT_EQ(end["liveCamera"], "LevelEndCam");
    EXPECT_GT(end["crowdCount"].get<int>(), 0);
    EXPECT_EQ(EventsNamed("level_completed").size(), 1u);
    EXPECT_TRUE(EventsNamed("level_failed").empty());

    int most = 0;
    bool turned = false;
    for (std::size_t i = 0; i + 1 < r.dumps.size(); ++i) {
        const json& d = r.dumps[i];
        EXPECT_EQ(d["crowdLevelEnd"], false) << "dump " << i << " is before the finish";
        EXPECT_EQ(d["liveCamera"], "MainCam") << "dump " << i;
        most = std::max(most, d["crowdCount"].get<int>());
        turned = turned || d["heading"] != "Forward";
    }
    EXPECT_GE(most, 10) << "the gates grew the crowd";
    const json file = json::parse(engine::ReadTextFile(level));
    bool hasCorner = false;
    for (const json& piece : file["road"]["pieces"]) hasCorner = hasCorner || piece.contains("corner");
    EXPECT_EQ(turned, hasCorner) << "the heading changes exactly on roads with corners";
    // Ages by their number; the ordinary ones run in the order of the years.
    auto age = [](const json& d) {
        const auto& names = engine::EnumNames<YearManager::Age>::names;
        return static_cast<int>(std::find(names.begin(), names.end(), d["age"].get<std::string>()) - names.begin());
    };
    EXPECT_GE(age(end) - age(r.dumps.front()), 2)
        << "the run takes the crowd across several ages: from " << r.dumps.front()["age"] << " to " << end["age"];
    EXPECT_FALSE(EventsNamed("user_evolved_age").empty());
    EXPECT_GT(end["scoreInLevel"].get<double>(), 0) << "the enemies killed on the way paid";
    // Won by beating the formation at the finish, which paid its money too; no debug win.
    EXPECT_EQ(script.find("debug win"), std::string::npos);
    EXPECT_GT(r.dumps.front()["formation"].get<int>(), 0) << "a formation stands at the finish";
    EXPECT_EQ(end["formation"], 0);
    const json& beforeFinish = r.dumps[r.dumps.size() - 2];
    EXPECT_GT(end["scoreInLevel"].get<double>(), beforeFinish["scoreInLevel"].get<double>())
        << "the formation's enemies paid";
}

// Each shipped level played by a careless player (no steering; on levels 1 and 8 straight into the
// trap or pit) loses.
TEST_P(ShippedLevel, ItsLosingScriptLoses) {
    const std::string nn = (GetParam() < 10 ? "0" : "") + std::to_string(GetParam());
    const std::string level = std::string(ERACROWD_ASSETS_DIR) + "/levels/" + nn + ".json";
    const std::string script =
        engine::ReadTextFile(std::string(ERACROWD_TESTS_DIR) + "/scripts/levels/" + nn + "-lose.txt");
    ASSERT_FALSE(script.empty()) << "no losing script for level " << nn;
    EXPECT_EQ(script.find("debug fail"), std::string::npos);
    const RunResult r = Play(script, {"--level", level});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.dumps.empty()) << r.out;
    EXPECT_EQ(r.dumps.back()["uiState"], "LOST");
    EXPECT_EQ(r.dumps.back()["crowdCount"], 0);
    EXPECT_EQ(EventsNamed("level_failed").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, ShippedLevel, ::testing::Range(1, 19),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return "Level" + std::to_string(level.param);
                         });

// The second level's script earns its money from the enemies it kills; the same moves without the
// drags run the crowd into them and lose, though that road without its enemies is won.
TEST_F(Road, TheSecondLevelPaysForItsEnemiesAndACrowdThatNeverSteersLosesToThem) {
    const std::string level = std::string(ERACROWD_ASSETS_DIR) + "/levels/02.json";
    const std::string script = engine::ReadTextFile(std::string(ERACROWD_TESTS_DIR) + "/scripts/levels/02.txt");
    const RunResult steered = Play(script, {"--level", level});
    ASSERT_EQ(steered.status, 0) << steered.err;
    EXPECT_EQ(steered.dumps.back()["uiState"], "WON");
    EXPECT_GT(steered.dumps.back()["scoreInLevel"].get<double>(), 10.0);
    EXPECT_LT(steered.dumps.back()["enemies"].get<int>(), steered.dumps.front()["enemies"].get<int>());

    std::string careless;
    for (std::size_t at = 0; at < script.size();) {
        const std::size_t end = std::min(script.find('\n', at), script.size());
        const std::string line = script.substr(at, end - at);
        if (line.rfind("drag", 0) != 0) careless += line + "\n";
        at = end + 1;
    }
    const RunResult lost = Play(careless, {"--level", level});
    ASSERT_EQ(lost.status, 0) << lost.err;
    EXPECT_EQ(lost.dumps.back()["uiState"], "LOST");
    EXPECT_EQ(lost.dumps.back()["crowdCount"], 0);
    EXPECT_GT(lost.dumps.back()["scoreInLevel"].get<double>(), 0) << "it took some with it";

    json bare = json::parse(engine::ReadTextFile(level));
    bare.erase("enemies");
    bare.erase("formation");
    const RunResult unopposed = Play(careless, {"--level", WriteFile("02-bare.json", bare.dump())});
    ASSERT_EQ(unopposed.status, 0) << unopposed.err;
    EXPECT_EQ(unopposed.dumps.back()["uiState"], "WON") << "the gates alone do not empty it";
}

// Without steering, the crowd runs down the middle and takes the left gate of every pair: on the fourth
// level that leads it into a subtract gate bigger than itself.
TEST_F(Road, ACarelessCrowdIsEmptiedOnTheFourthLevel) {
    const RunResult r =
        Play("wait 0.2\ntap\nwait 40\ndump\n", {"--level", std::string(ERACROWD_ASSETS_DIR) + "/levels/04.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    EXPECT_EQ(r.dumps[0]["crowdCount"], 0);
    EXPECT_EQ(r.dumps[0]["uiState"], "LOST");
    EXPECT_EQ(r.dumps[0]["crowdLevelEnd"], false) << "it never reached the finish";
}

}  // namespace
}  // namespace e2e

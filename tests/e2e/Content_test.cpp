// The build list and level file readers, in process: a designer's mistakes are named precisely.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/BuildList.h"
#include "content/ContentError.h"
#include "content/GameContent.h"
#include "content/LevelFile.h"

namespace {

// Hands back the text of the ContentError that f throws, so a mistake can be compared as a string.
// When nothing is thrown the result is "(no error)", which no message expected in this file begins
// with, so a bad input that is accepted fails its row. An exception of another type passes through
// and fails the whole test.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const content::ContentError& e) {
        return e.what();
    }
    return "(no error)";
}

// Members are named with their index counted from 0. Place decides the kind: a level at scene 0
// and a start at scene 1 break the same rule and get the same text. With two scenes
// skipToSceneNumber may run from -1 to 1, the last index, so 2 is refused.
TEST(BuildListFile, MistakesAreNamedByFileAndMember) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"([])", "scenes.json: expected a JSON object"},
        {R"({"scene": []})", "scenes.json: unknown member \"scene\" (known members: \"scenes\")"},
        {R"({"scenes": []})", "scenes.json: scenes: the build list is empty"},
        {R"({"scenes": [{"name": "L", "kind": "level", "level": "levels/01.json"}]})",
         "scenes.json: scenes[0].kind: scene 0, and only scene 0, is the start scene"},
        {R"({"scenes": [{"name": "S", "kind": "start"}, {"name": "S2", "kind": "start"}]})",
         "scenes.json: scenes[1].kind: scene 0, and only scene 0, is the start scene"},
        {R"({"scenes": [{"name": "S", "kind": "start"}, {"name": "H", "kind": "handover"}]})",
         "scenes.json: scenes: the build list holds no level scene"},
        {R"({"scenes": [{"name": "S", "kind": "start"}, {"name": "L", "kind": "level"}]})",
         "scenes.json: scenes[1]: a level scene needs a \"level\" file"},
        {R"({"scenes": [{"name": "S", "kind": "start"}, {"name": "L", "kind": "level", "level": "../x.json"}]})",
         "scenes.json: scenes[1].level: must be a path inside the assets folder"},
        {R"({"scenes": [{"name": "S", "kind": "start"}, {"name": "L", "kind": "boss", "level": "a.json"}]})",
         "scenes.json: scenes[1].kind: unknown kind \"boss\""},
        {R"({"scenes": [{"name": "S", "kind": "start", "skipToSceneNumber": 2}, {"name": "L", "kind": "level", "level": "a.json"}]})",
         "scenes.json: scenes[0].skipToSceneNumber: 2 is outside -1 to 1"},
        {R"({"scenes": [{"name": "S", "kind": "start"}, {"name": "", "kind": "level", "level": "a.json"}]})",
         "scenes.json: scenes[1].name: must not be empty"},
        {R"({"scenes": [{"name": "S", "kind": "start"},)", "scenes.json: not valid JSON"},
        {R"({"scenes": [{"name": "S", "kind": "start", "skipToSceneNumber": 1e400}]})",
         "scenes.json: scenes[0].skipToSceneNumber: 1e400 is too large a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string msg = Message([&] { content::ParseBuildList(c.text, "scenes.json"); });
        // With position 0, rfind can match only at the very start, so this asks whether msg begins
        // with expect; a miss gives npos. What follows the prefix is left open.
        EXPECT_EQ(msg.rfind(c.expect, 0), 0u) << msg;
    }
}

TEST(LevelFile, MembersAreCheckedAndDefaultsFillTheRest) {
    // An empty object is a complete level: every member may be left out, and the values below are
    // the ones the reader fills in.
    const content::LevelData empty = content::ParseLevel("{}", "l.json");
    EXPECT_FLOAT_EQ(empty.winUIDelay, 2.0f);
    EXPECT_FLOAT_EQ(empty.failUIDelay, 1.5f);
    EXPECT_EQ(empty.eventSystemTemplate, "EventSystem");
    EXPECT_EQ(empty.initialCameraId, "StartCam");
    ASSERT_EQ(empty.cameras.size(), 3u);

    // Values that look like "not set" must survive: a delay of 0 and an empty camera id are legal
    // and do not fall back to 2.0 and "StartCam". The camera list replaces the default three
    // instead of adding to them.
    const content::LevelData set = content::ParseLevel(
        R"({"winUIDelay": 0, "failUIDelay": 3.5, "initialCameraId": "",
            "cameras": [{"id": "MainCam", "position": [1, 2, 3]}, {"id": "LevelEndCam", "rotation": [10, 0, 0]}]})",
        "l.json");
    EXPECT_FLOAT_EQ(set.winUIDelay, 0.0f);
    EXPECT_FLOAT_EQ(set.failUIDelay, 3.5f);
    EXPECT_EQ(set.initialCameraId, "");
    // Stops the test on a wrong count, since the next lines index both entries.
    ASSERT_EQ(set.cameras.size(), 2u);
    EXPECT_FLOAT_EQ(set.cameras[0].position.z, 3.0f);
    EXPECT_FLOAT_EQ(set.cameras[1].rotation.x, 10.0f);

    // Some rows also fix the order of the checks: two cameras named "MainCam" leave out
    // "LevelEndCam" as well, yet the duplicate is what gets reported. The two largest whole
    // numbers are 2^64 - 1 and 2^63. Cast to a signed 64-bit integer, the first would turn into
    // -1, a legal startingYear, and would go unnoticed.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {R"({"winUIDelay": -1})", "l.json: winUIDelay: -1 is outside 0 to 600"},
        {R"({"failUIDelay": true})", "l.json: failUIDelay: expected a number"},
        {R"({"eventSystemTemplate": ""})", "l.json: eventSystemTemplate: must not be empty"},
        {R"({"initialCameraId": "Side"})", "l.json: initialCameraId: no camera has id \"Side\""},
        {R"({"cameras": [{"id": "MainCam"}]})", "l.json: cameras: the rig needs a camera with id \"LevelEndCam\""},
        {R"({"cameras": [{"id": "MainCam"}, {"id": "MainCam"}]})",
         "l.json: cameras[1].id: camera id \"MainCam\" is used twice"},
        {R"({"cameras": [{"id": "MainCam", "position": [1, 2]}]})",
         "l.json: cameras[0].position: expected an array of three numbers"},
        {R"({"cameras": [{"id": "MainCam", "fov": 60}]})", "l.json: cameras[0]: unknown member \"fov\""},
        {R"({"roads": 100})", "l.json: unknown member \"roads\""},
        {R"({"cameraBlend": {"style": "wipe"}})", "l.json: cameraBlend.style: unknown style \"wipe\""},
        {R"({"startingYear": 1.5})", "l.json: startingYear: expected a whole number"},
        {R"({"startingYear": 3000000000})", "l.json: startingYear: 3000000000 is outside -2147483648 to 2147483647"},
        {R"({"cameraBlend": {"seconds": -1}})", "l.json: cameraBlend.seconds: -1 is outside 0 to 60"},
        // Numbers past what a double or a 64-bit integer holds are named by their member, not wrapped.
        {R"({"winUIDelay": 1e400})", "l.json: winUIDelay: 1e400 is too large a number"},
        {R"({"cameras": [{"id": "MainCam"}, {"id": "LevelEndCam", "position": [0, -1e999, 0]}]})",
         "l.json: cameras[1].position[1]: -1e999 is too large a number"},
        {R"({"startingYear": 18446744073709551615})",
         "l.json: startingYear: 18446744073709551615 is outside -2147483648 to 2147483647"},
        {R"({"startingYear": 9223372036854775808})",
         "l.json: startingYear: 9223372036854775808 is outside -2147483648 to 2147483647"},
        {R"({"road": {"pieces": [{"straight": 100}]},
             "gates": [{"at": 20, "type": "math", "operation": "add", "value": 18446744073709551615}]})",
         "l.json: gates[0].value: 18446744073709551615 is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string msg = Message([&] { content::ParseLevel(c.text, "l.json"); });
        EXPECT_EQ(msg.rfind(c.expect, 0), 0u) << msg;
    }
    // ParseLevel lets the unknown name through; the separate CheckLevelPrefabs step refuses it,
    // and its message still carries the label given to the parser.
    EXPECT_EQ(Message([] {
                  content::CheckLevelPrefabs(content::ParseLevel(R"({"eventSystemTemplate": "Nope"})", "l.json"));
              }).rfind("l.json: eventSystemTemplate: no prefab is named \"Nope\"", 0),
              0u);
    // A prefab of another kind would leave the level deaf to the start tap.
    EXPECT_EQ(Message([] {
                  content::CheckLevelPrefabs(content::ParseLevel(R"({"eventSystemTemplate": "StickMan"})", "l.json"));
              }),
              "l.json: eventSystemTemplate: \"StickMan\" is not an event system prefab (those are: \"EventSystem\")");
}

// The shipped content: twenty scenes, the loop start inside the list, every level file readable.
TEST(ShippedContent, TheBuildListReachesTheLoopStart) {
    const content::AssetReader read = [](const std::string& relative) {
        std::ifstream in(std::string(ERACROWD_ASSETS_DIR) + "/" + relative, std::ios::binary);
        // Throwing keeps a file that cannot be opened apart from an empty one, so the failure
        // names the path instead of a JSON error.
        if (!in) throw content::ContentError("cannot read " + relative);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const content::GameContent game = content::LoadGameContent(read);
    // A lower bound, so adding scenes keeps the test passing. It is an ASSERT because the lines
    // below index scenes 0 and 1.
    ASSERT_GE(game.list.scenes.size(), 20u);
    EXPECT_EQ(game.list.scenes[0].kind, content::SceneKind::Start);
    EXPECT_EQ(game.list.scenes[0].skipToSceneNumber, 1) << "a restart must pass the hand-over scene";
    EXPECT_EQ(game.list.scenes[1].kind, content::SceneKind::HandOver);
    EXPECT_EQ(game.list.FirstLevelIndex(), 2);
    // levels is indexed by scene number, not by level number. With twenty scenes this checks 2 to
    // 19, eighteen level files.
    for (std::size_t i = 2; i < game.list.scenes.size(); ++i) {
        EXPECT_EQ(game.list.scenes[i].kind, content::SceneKind::Level);
        EXPECT_TRUE(game.levels[i].has_value());
    }
}

}  // namespace

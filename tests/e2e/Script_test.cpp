// The executable's command line and play scripts: what a QA person typing a script or a command sees
// when something is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Harness.h"

namespace e2e {
namespace {

class ScriptErrors : public GameRun {};

struct BadLine {
    const char* script;
    const char* expect;  // the message, after "<script>:"
};

// Parse errors: the whole script is checked before the game starts, so nothing is written.
TEST_F(ScriptErrors, ABadLineExitsTwoNamingItBeforeTheGameStarts) {
    const BadLine cases[] = {
        {"wait 0.5\n# fine\njump\n", ":3: unknown command \"jump\""},
        {"wait soon\n", ":1: SECONDS \"soon\" is not a number"},
        {"wait -1\n", ":1: SECONDS -1 is outside 0 to 86400"},
        {"wait\n", ":1: expected \"wait SECONDS\""},
        {"\n\ndrag 100\n", ":3: expected \"drag DX SECONDS\""},
        {"click\n", ":1: expected \"click NAME\""},
        {"ad rewarded maybe\n", ":1: expected \"finished\", \"skipped\" or \"failed\", got \"maybe\""},
        {"ad interstitial-ready yes\n", ":1: expected \"on\" or \"off\", got \"yes\""},
        {"ad banner\n", ":1: unknown advert command \"ad banner\""},
        {"debug lose\n", ":1: unknown debug command \"debug lose\""},
        {"dump now\n", ":1: expected \"dump\""},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = Play(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(std::filesystem::exists(dataDir_ / "log.txt")) << "the game started";
    }
}

// Commands that parse but cannot be carried out stop the run at their line, after what came before.
TEST_F(ScriptErrors, ACommandThatCannotBeCarriedOutStopsAtItsLine) {
    const BadLine cases[] = {
        {"wait 0.5\ndump\ndump\nclick NoSuchButton\ndump\n",
         ":4: no active, interactable button named \"NoSuchButton\"; the buttons there are: TapToStart, ShopButton"},
        {"wait 0.5\ndump\ndump\nclick NextLevelButton\n",
         ":4: no active, interactable button named \"NextLevelButton\""},
        {"wait 0.5\ndump\ndump\nad close\ndump\n", ":4: no advert is open"},
        {"wait 0.5\ndump\ndump\nad rewarded finished\ndump\n", ":4: no rewarded video is open"},
        // Before the first frame the start scene is loaded: no level to win.
        {"dump\ndump\ndebug win\ndump\n", ":3: debug win needs a level scene"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = Play(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(r.dumps.size(), 2u) << "the commands before the bad line ran, none after it";
    }
}

TEST_F(ScriptErrors, UnusableInputExitsOneNamingIt) {
    const std::string badLevel = WriteFile("bad.json", R"({"winUIDelay": "soon"})");
    const std::string typoLevel = WriteFile("typo.json", R"({"failUiDelay": 1})");
    const std::string noMainCam = WriteFile("nocam.json", R"({"cameras": [{"id": "LevelEndCam"}]})");
    struct Case {
        std::vector<std::string> args;
        std::string expect;
    } cases[] = {
        {{"--level", badLevel}, "bad.json: winUIDelay: expected a number"},
        {{"--level", typoLevel}, "typo.json: unknown member \"failUiDelay\""},
        {{"--level", noMainCam}, "nocam.json: cameras: the rig needs a camera with id \"MainCam\""},
        {{"--level", (root_ / "missing.json").string()},
         "--level: cannot read " + (root_ / "missing.json").string() + ": No such file or directory"},
        {{"--level", "/dev/zero"}, "/dev/zero is larger than"},
        {{"--seed", "-3"}, "--seed \"-3\" is not a whole number"},
        {{"--speed", "2"}, "unknown argument \"--speed\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        const RunResult r = Play("wait 0.1\ndump\n", c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_TRUE(r.dumps.empty());
    }
}

// A remote configuration file the game cannot use is named in the log and the game plays on with its
// built-in fallbacks (the offer level and the interstitial pacing of a fresh install).
TEST_F(ScriptErrors, ABrokenRemoteFileIsLoggedAndTheGamePlaysOnItsFallbacks) {
    struct Case {
        std::string file;
        const char* text;  // nullptr: no such file
        const char* expect;
    } cases[] = {
        {"array.json", "[1, 2]", "the top level must be a JSON object"},
        {"broken.json", "{\"LevelOffer\": ", "not valid JSON"},
        {"huge.json", R"({"RateUsPopupLevel": 1e999})", "not valid JSON"},
        {"missing.json", nullptr, "cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = c.text ? WriteFile(c.file, c.text) : (root_ / c.file).string();
        const RunResult r = Play("wait 0.2\ndump\n", {"--remote-config", path});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u);
        EXPECT_EQ(r.dumps[0]["uiState"], "BEFORESTART");
        const std::string named = "Remote config \"" + path + "\": " + c.expect;
        EXPECT_NE(r.err.find("eracrowd: " + named), std::string::npos) << "also told on standard error: " << r.err;
        int found = 0;
        for (const std::string& line : LogLines())
            found += line.find(named) != std::string::npos &&
                     line.find("going on without remote values") != std::string::npos;
        EXPECT_EQ(found, 1) << "one log line names the file and what is wrong with it";
    }
}

// Asking for help is not a mistake: each command's usage on standard output, status 0, and nothing run.
TEST(CommandLine, HelpIsShownForEveryCommand) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"save", "--help"}, "eracrowd save list"},
        {{"prefs", "--help"}, "eracrowd prefs set KEY VALUE"},
        {{"prefs", "list", "-h"}, "eracrowd prefs list"},
        {{"demo", "--help"}, "usage: eracrowd demo"},
        {{"--help"}, "eracrowd play --headless --script FILE"},
    };
    for (const auto& [args, expect] : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const RunResult r = RunBinary(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(expect), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("> wait"), std::string::npos) << "the demo ran";
    }
    const RunResult bad = RunBinary({"demo", "--fast"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("unknown argument \"--fast\""), std::string::npos) << bad.err;
}

// Reading the stores of a folder that holds none shows them empty and makes nothing, not even the folder.
TEST(CommandLine, ListingANewFolderMakesNothing) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("eracrowd-list-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    for (const char* store : {"save", "prefs"}) {
        const RunResult r = RunBinary({store, "list", "--data-dir", dir.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::object()) << store;
        EXPECT_FALSE(std::filesystem::exists(dir)) << store << " list made the folder";
    }
}

// A script file that cannot be read is named with its option and the reason.
TEST(CommandLine, AnUnreadableScriptIsNamedWithItsOptionAndTheReason) {
    const RunResult r = RunBinary({"play", "--headless", "--script", "/nonexistent/s.txt", "--data-dir",
                                   (std::filesystem::temp_directory_path() / "eracrowd-unread").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--script: cannot read /nonexistent/s.txt: No such file or directory"), std::string::npos)
        << r.err;
}

TEST(CommandLine, HeadlessPlayNeedsAScript) {
    struct Case {
        std::vector<std::string> args;
        const char* expect;
    } cases[] = {
        {{"play", "--headless"}, "needs --script FILE"},
        {{"play", "--headless", "--script"}, "--script needs a value"},
        {{"play", "--headless", "--data-dir", "/dev/null/data", "--script", ERACROWD_TESTS_DIR "/scripts/smoke.txt"},
         "/dev/null/data"},
        {{"fly"}, "unknown command \"fly\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        const RunResult r = RunBinary(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

class ShippedScripts : public GameRun {};

// A byte-order mark, comments, blank lines, indentation and Windows line ends are all just layout.
TEST_F(ShippedScripts, LayoutDoesNotMatter) {
    const RunResult r =
        Play("\xEF\xBB\xBF# a comment line\r\n\r\n   wait 0.2   # trailing comment\r\n\tdump\r\n#dump\r\nbuttons");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["scene"], 2);
    EXPECT_EQ(r.buttons.size(), 1u) << "the last line needs no line end";
    // The mark before a command on the first line too.
    const RunResult marked = Play("\xEF\xBB\xBFwait 0.2\ndump\n");
    ASSERT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.dumps.size(), 1u);
}

// The script the README points a newcomer to must keep working.
TEST_F(ShippedScripts, TheReadmeSmokeScriptRuns) {
    const RunResult r = RunBinary({"play", "--headless", "--data-dir", dataDir_.string(), "--script",
                                   std::string(ERACROWD_TESTS_DIR) + "/scripts/smoke.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(r.dumps[2]["uiState"], "WON");
    EXPECT_EQ(r.dumps[3]["scene"], 3);
    EXPECT_EQ(r.dumps[3]["levelCount"], 2);
}

}  // namespace
}  // namespace e2e

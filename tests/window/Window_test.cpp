// The executable in a window: scripts, statistics, quitting and the command line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "WindowRun.h"

using windowtest::RunBinary;
using windowtest::TempDir;

namespace {

using windowtest::kHeight;
using windowtest::kWidth;

// Picks the JSON objects out of mixed output by their first character. A line that opens with a
// brace but does not parse throws, which fails the calling test.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class WindowRun : public windowtest::WindowPlay {};

}  // namespace

TEST_F(WindowRun, StatsCountEveryFrameTheScriptRan) {
    // Two JSON lines are expected in this order: the scene from dump, then the statistics. Half a
    // second at 60 frames a second gives the 30 frames checked below.
    const windowtest::Run r = Play("wait 0.5\ndump\n", {"--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["scene"], 2) << "the script reached the first level";
    const nlohmann::json& s = lines[1].at("stats");
    EXPECT_EQ(s.at("frames"), 30);
    for (const char* key : {"updateMeanMs", "updateP99Ms", "drawMeanMs", "drawP99Ms"}) {
        EXPECT_GE(s.at(key).get<double>(), 0.0) << key;
        EXPECT_LT(s.at(key).get<double>(), 60000.0) << key;
    }
    // One very slow frame can lift the mean above the 99th percentile, so the percentile need only
    // reach half the mean.
    EXPECT_GE(s.at("updateP99Ms").get<double>(), s.at("updateMeanMs").get<double>() * 0.5);
}

TEST_F(WindowRun, ScriptQuitRunsTheQuitHandlersAndErrorsNameTheLine) {
    const windowtest::Run quit = Play("wait 0.5\nquit\ndump\n");
    EXPECT_EQ(quit.status, 0) << quit.err;
    // The dump after quit would print a JSON line if the script went on, so empty output proves
    // that it stopped.
    EXPECT_TRUE(JsonLines(quit.out).empty()) << "nothing runs after quit";

    const windowtest::Run bad = Play("wait 0.5\nclick NoSuchButton\n");
    EXPECT_EQ(bad.status, 2);
    // The failing click is on the script's second line, hence the 2 between colons.
    EXPECT_NE(bad.err.find(":2:"), std::string::npos) << bad.err;
}

// These need no display: the window never opens.
TEST(WindowCommandLine, NoDisplayIsAClearErrorAndBadOptionsNameWhatIsWrong) {
    TempDir dir;
    const windowtest::Run none =
        RunBinary({"--data-dir", (dir.path() / "data").string()},
                  {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("no display could be opened"), std::string::npos) << none.err;

    // Bad options exit with 1, apart from 2 for a script error and 3 for no display. The size
    // cases cover a missing height and a size that is well formed but refused.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {{{"--window", "540"}, "--window \"540\""},
                 {{"--window", "10x10"}, "--window \"10x10\""},
                 {{"--window"}, "--window needs a size"},
                 {{"--screenshot"}, "--screenshot needs a file name"},
                 {{"play", "--bogus"}, "unknown argument \"--bogus\""}};
    for (const auto& c : cases) {
        const windowtest::Run r = RunBinary(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The window front end is a module beside the executable, loaded only for a window. A copy of the
// executable alone in a folder plays headless and runs the store tools without loading any window
// library; asked for a window, it names the module it could not load.
TEST(WindowModule, OnlyAWindowLoadsTheFrontEndAndAMissingOneIsNamed) {
    TempDir dir;
    const std::filesystem::path binary = dir.path() / "eracrowd";
    // The module is looked for beside the executable, so a copy alone in a fresh folder has none
    // to find.
    std::filesystem::copy_file(ERACROWD_BINARY, binary);
    const auto script = dir.Write("script.txt", "wait 0.5\ndump\nquit\n");
    const std::string data = (dir.path() / "data").string();

    const struct {
        std::vector<std::string> args;
        const char* expected;  // on standard output
    } alone[] = {{{"play", "--headless", "--script", script.string(), "--data-dir", data}, "\"scene\""},
                 {{"save", "list", "--data-dir", data}, "{"},
                 {{"--help"}, "usage"}};
    for (const auto& c : alone) {
        // The loader lists every library it opens.
        const windowtest::Run r = RunBinary(c.args, {{"LD_DEBUG", "libs"}}, binary.string());
        EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args[0] << r.out;
        // The loader writes its trace to standard error. Finding a library that the program does
        // load proves the trace is there; without this check the searches below would pass on an
        // empty trace.
        EXPECT_NE(r.err.find("libstdc++"), std::string::npos) << "no loader trace: " << r.err;
        for (const char* windowOnly : {"libSDL2", "libepoxy", "libGL", "libX11", "eracrowd-window"})
            EXPECT_EQ(r.err.find(windowOnly), std::string::npos) << c.args[0] << " loads " << windowOnly;
    }

    const std::string module = (dir.path() / "eracrowd-window.so").string();
    // The first pass has no module file and the second has one that is not a library. The order
    // matters, because the file stays in the folder once written. The cast gives both list
    // elements the same type, which the braced list needs.
    for (const char* contents : {static_cast<const char*>(nullptr), "not a library"}) {
        if (contents) dir.Write("eracrowd-window.so", contents);
        const windowtest::Run r = RunBinary({"--script", script.string(), "--data-dir", data}, {}, binary.string());
        EXPECT_EQ(r.status, 1) << r.err;
        // The message must hold the module's full path and a colon, after which the reason can
        // follow, whether the file is absent or unreadable as a library.
        EXPECT_NE(r.err.find("cannot load the window front end " + module + ": "), std::string::npos) << r.err;
    }
}

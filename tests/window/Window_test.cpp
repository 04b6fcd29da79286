// The executable in a window: scripts, statistics, quitting and the command line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "WindowRun.h"

using windowtest::RunBinary;
using windowtest::TempDir;

namespace {

using windowtest::kHeight;
using windowtest::kWidth;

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
    EXPECT_GE(s.at("updateP99Ms").get<double>(), s.at("updateMeanMs").get<double>() * 0.5);
}

TEST_F(WindowRun, ScriptQuitRunsTheQuitHandlersAndErrorsNameTheLine) {
    const windowtest::Run quit = Play("wait 0.5\nquit\ndump\n");
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_TRUE(JsonLines(quit.out).empty()) << "nothing runs after quit";

    const windowtest::Run bad = Play("wait 0.5\nclick NoSuchButton\n");
    EXPECT_EQ(bad.status, 2);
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

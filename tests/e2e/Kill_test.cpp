// A headless run killed at random moments while it plays level after level: every restart resumes a
// level number and the scene that level is played in, as one pair, and never less progress than the
// run before it saved. 40 kills (ERACROWD_KILL_ROUNDS sets another number).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "content/BuildList.h"
#include "framework/LevelManager.h"
#include "platform/Files.h"
#include "platform/SaveStore.h"
#include "support/Kill.h"

namespace e2e {
namespace {

constexpr const char* kWinAndNext = "tap\nwait 0.5\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.2\n";

// Starts the game on the script in the data folder, its output thrown away.
pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> argvStore{ERACROWD_BINARY};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

class PlayKill : public GameRun {};

TEST_F(PlayKill, EveryRestartResumesALevelWithItsOwnScene) {
    const content::BuildList list =
        content::ParseBuildList(engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/scenes.json"), "scenes.json");
    const int sceneCount = static_cast<int>(list.scenes.size());
    // The scene each level number is played in, without remote switches: the first level scene, then
    // the level flow's own choice after each.
    std::vector<int> scenes{-1, list.FirstLevelIndex()};
    const auto sceneOf = [&](int level) {
        while (static_cast<int>(scenes.size()) <= level)
            scenes.push_back(LevelManager::ChooseNextScene(scenes.back(), sceneCount, nullptr));
        return scenes[static_cast<std::size_t>(level)];
    };

    // No year offer in the way: every level is won and left by the same commands.
    const std::string remote = WriteFile("remote.json", R"({"LevelOffer": {"isActive": false}})");
    std::string script = "wait 0.2\n";
    for (int level = 0; level < 20; ++level) script += kWinAndNext;
    const std::string scriptFile = WriteFile("levels.txt", script);
    const std::vector<std::string> args{"play",       "--headless",      "--script",        scriptFile,
                                        "--data-dir", dataDir_.string(), "--remote-config", remote};

    // One whole run first, to learn how long a run takes on this machine and build: the kills then
    // fall anywhere in a run, start-up included, however fast or slow it is.
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = Start(args);
    ASSERT_GT(timed, 0);
    int timedStatus = 0;
    ASSERT_EQ(::waitpid(timed, &timedStatus, 0), timed);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0) << "the script must run whole";
    const auto runUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();

    std::mt19937 rng(20261224);
    std::uniform_int_distribution<long long> delayUs(0, runUs);
    const int rounds = testsupport::KillRounds(40);
    int lastLevel = engine::SaveStore(dataDir_ / "save.db").Load("levelCount", 1);
    int killedMidRun = 0, levelsSeen = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t pid = Start(args);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        const bool killed = ::kill(pid, SIGKILL) == 0;
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (killed && WIFSIGNALED(status)) ++killedMidRun;

        const engine::SaveStore store(dataDir_ / "save.db");
        ASSERT_FALSE(store.inMemory());
        const int level = store.Load("levelCount", 1);
        const bool hasScene = store.KeyExists("sceneToLoad");
        SCOPED_TRACE("round " + std::to_string(round) + ", level " + std::to_string(level));
        ASSERT_GE(level, lastLevel) << "a restart would show less progress than was saved before";
        if (hasScene) {
            ASSERT_EQ(store.Load("sceneToLoad", 0), sceneOf(level)) << "the level and its scene are out of step";
        } else {
            ASSERT_EQ(level, 1) << "a level number saved without its scene";
        }
        if (level > lastLevel) ++levelsSeen;
        lastLevel = level;
    }
    EXPECT_GE(killedMidRun, rounds / 2) << "most kills must land while the game runs";
    EXPECT_GE(levelsSeen, rounds / 4) << "the runs must get on through the levels";
    std::cout << "[ kills    ] " << killedMidRun << " of " << rounds << " rounds killed mid-run, reached level "
              << lastLevel << "\n";
}

}  // namespace
}  // namespace e2e

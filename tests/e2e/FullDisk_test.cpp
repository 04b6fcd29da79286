// A full disk under a saved game: the run plays on from the saved level, tells the player once (on
// screen and on standard error) that progress cannot be saved, and keeps what it wins for the run;
// the save file keeps what it held. The disk is made full for the game by a file-size limit of 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "platform/SaveStore.h"
#include "support/Files.h"

namespace e2e {
namespace {

class FullDisk : public GameRun {
  protected:
    // Plays the script with no room for any file to grow; standard output and error captured.
    RunResult PlayOnFullDisk(const std::string& script) {
        const std::string scriptFile = WriteFile("full.txt", script);
        // Pipes, not files: the limit would stop capture files from growing too.
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return {};
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<std::string> args{ERACROWD_BINARY, "play",       "--headless",     "--script",
                                          scriptFile,      "--data-dir", dataDir_.string()};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(125);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        RunResult r;
        // The run writes little: read standard error after standard output has closed.
        const auto drain = [](int fd) {
            std::string text;
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<std::size_t>(n));
            close(fd);
            return text;
        };
        r.out = drain(out[0]);
        r.err = drain(err[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        for (const std::string& line : testsupport::Lines(r.out)) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("scene")) r.dumps.push_back(j);
        }
        return r;
    }
};

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(FullDisk, TheGamePlaysOnFromTheSavedLevelAndSaysOnceThatItCannotSave) {
    {
        engine::SaveStore saved(dataDir_ / "save.db");
        saved.Save("levelCount", 3);
        saved.Save("sceneToLoad", 4);
    }
    const RunResult r = PlayOnFullDisk(
        "wait 0.2\ndump\ntap\nwait 0.5\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.2\ndump\nwait 7\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    // The saved level, not a fresh start, with the notice on screen.
    EXPECT_EQ(r.dumps[0]["levelCount"], 3);
    EXPECT_EQ(r.dumps[0]["scene"], 4);
    EXPECT_TRUE(r.dumps[0]["notice"].is_string()) << r.dumps[0].dump();
    // The level won is kept for the run; the notice is not shown again.
    EXPECT_EQ(r.dumps[1]["levelCount"], 4);
    EXPECT_EQ(r.dumps[1]["scene"], 5);
    EXPECT_TRUE(r.dumps[2]["notice"].is_null()) << "the notice goes after a few seconds and comes back no more";
    EXPECT_EQ(Count(r.err, "progress cannot be saved"), 1) << r.err;

    const engine::SaveStore after(dataDir_ / "save.db");
    EXPECT_EQ(after.Load("levelCount", 1), 3) << "the file keeps what it held";
}

}  // namespace
}  // namespace e2e

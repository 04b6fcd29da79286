// A store that can be read but not written (a full disk, a read-only file): the game plays on what the
// file holds, hears once that progress cannot be saved, and keeps its progress in memory for the run.
// The disk is made "full" for a child process by a file-size limit of 0, which holds for root too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/Debug.h"
#include "platform/SaveStore.h"
#include "support/Files.h"

namespace {

using testsupport::TempDir;

// Runs `body` in a child whose files cannot grow; returns its exit status (0 when every check held).
int InFullDisk(bool fullFromStart, const std::function<int(bool& limit)>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        bool limited = false;
        auto limit = [&] {
            const rlimit none{0, 0};
            limited = setrlimit(RLIMIT_FSIZE, &none) == 0;
        };
        if (fullFromStart) limit();
        bool later = !fullFromStart;
        const int status = body(later);
        // What the store said, for a failed check.
        if (status != 0)
            for (const auto& e : engine::Debug::Captured()) std::fprintf(stderr, "store: %s\n", e.text.c_str());
        _exit(limited || later ? status : 99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void MakeStoreAtLevel3(const std::filesystem::path& file) {
    engine::SaveStore s(file);
    s.Save("levelCount", 3);
    s.Save("sceneToLoad", 4);
    s.Save("Money", 120.0f);
}

// Exit codes of the child's checks: each names the first one that failed.
enum Check { kOk = 0, kLessProgress = 10, kNotTold, kToldTwice, kLostInRun, kNoProblem };

// `held`: the saves are held and committed together (as a frame's are), the disk refusing the commit.
int PlayOn(engine::SaveStore& s, int& told, bool held = false) {
    if (s.Load("levelCount", 1) != 3 || s.Load("Money", 0.0f) != 120.0f) return kLessProgress;
    if (held) s.HoldCommits();
    s.Save(engine::SaveStore::Changes().Set("levelCount", 4).Set("sceneToLoad", 5));
    s.Save("Money", 150.0f);
    s.Save("Money", 160.0f);
    if (held) s.CommitHeld();
    if (s.savingProblem().empty()) return kNoProblem;
    if (told == 0) return kNotTold;
    if (told > 1) return kToldTwice;
    // The run goes on with what it won, the file's values beside it.
    if (s.Load("levelCount", 1) != 4 || s.Load("sceneToLoad", 0) != 5 || s.Load("Money", 0.0f) != 160.0f)
        return kLostInRun;
    return kOk;
}

TEST(UnwritableStore, AFullDiskAtStartUpPlaysOnWhatTheFileHolds) {
    TempDir dir;
    const auto file = dir / "save.db";
    MakeStoreAtLevel3(file);
    const int status = InFullDisk(true, [&](bool&) {
        engine::SaveStore s(file);
        int told = 0;
        s.OnSavingProblem([&](const std::string&) { ++told; });
        return PlayOn(s, told);
    });
    EXPECT_EQ(status, kOk);
    // The file is as it was: never less than it held, never damaged.
    engine::SaveStore after(file);
    EXPECT_EQ(after.Load("levelCount", 1), 3);
    EXPECT_EQ(after.Load("Money", 0.0f), 120.0f);
    EXPECT_TRUE(after.savingProblem().empty());
}

TEST(UnwritableStore, ASaveTheDiskRefusesMidRunKeepsTheRunGoingInMemory) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held saves" : "one commit each");
        TempDir dir;
        const auto file = dir / "save.db";
        MakeStoreAtLevel3(file);
        const int status = InFullDisk(false, [&](bool& limited) {
            engine::SaveStore s(file);
            int told = 0;
            s.OnSavingProblem([&](const std::string&) { ++told; });
            if (!s.savingProblem().empty()) return static_cast<int>(kNoProblem);
            const rlimit none{0, 0};
            limited = setrlimit(RLIMIT_FSIZE, &none) == 0;
            return PlayOn(s, told, held);
        });
        EXPECT_EQ(status, kOk);
        engine::SaveStore after(file);
        EXPECT_EQ(after.Load("levelCount", 1), 3);
        for (const auto& name : dir.Files()) EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
    }
}

}  // namespace

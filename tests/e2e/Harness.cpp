/*
 * Runs the game binary as a child process and turns what it leaves behind into values that tests
 * can compare. RunBinary starts the child, waits for it and sorts the JSON lines of its output;
 * Play and the save and prefs lists go through it. GameRun gives each test a temporary folder, and
 * runs started by Play share the data folder inside it, so a later run finds what an earlier one
 * stored. Events and log lines are read from that same folder.
 */
#include "Harness.h"

#include "support/Files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace e2e {

using testsupport::Lines;
using testsupport::ReadIfThere;

RunResult RunBinary(const std::vector<std::string>& args) {
    const testsupport::TempDir outDir("eracrowd-e2e-out");
    const auto outFile = outDir / "stdout", errFile = outDir / "stderr";

    std::vector<std::string> argvStore{ERACROWD_BINARY};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of argvStore, which must not change or go away before
    // execv.
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard input is at its end from the start, so a child that reads it cannot wait on the
        // terminal.
        const int in = open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0) _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        dup2(in, 0);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the forked copy without running the test
        // program's exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid) {
        // A child killed by a signal gives 128 plus its number, so signal 11 reads as 139.
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    r.out = ReadIfThere(outFile);
    r.err = ReadIfThere(errFile);
    for (const std::string& line : Lines(r.out)) {
        // With exceptions off, a line that is not JSON gives a discarded value, and the next check
        // skips it.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        if (j.contains("scene")) r.dumps.push_back(j);
        if (j.contains("buttons")) r.buttons.push_back(j["buttons"].get<std::vector<std::string>>());
    }
    return r;
}

void GameRun::SetUp() {
    dir_.emplace("eracrowd-e2e");
    root_ = dir_->path();
    dataDir_ = root_ / "data";
}

void GameRun::TearDown() { dir_.reset(); }

std::string GameRun::WriteFile(const std::string& name, const std::string& text) {
    return dir_->Write(name, text).string();
}

RunResult GameRun::Play(const std::string& script, const std::vector<std::string>& extraArgs) {
    // The counter gives each call its own script file, so a second Play does not overwrite the
    // first one's script.
    const std::string path = WriteFile("script" + std::to_string(++scripts_) + ".txt", script);
    std::vector<std::string> args{"play", "--headless", "--data-dir", dataDir_.string(), "--script", path};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return RunBinary(args);
}

namespace {
nlohmann::json ListStore(const char* store, const std::filesystem::path& dataDir) {
    const RunResult r = RunBinary({store, "list", "--data-dir", dataDir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << store << " list printed: " << r.out;
    return j.is_object() ? j : nlohmann::json::object();
}
}  // namespace

nlohmann::json GameRun::SaveList() const { return ListStore("save", dataDir_); }
nlohmann::json GameRun::PrefsList() const { return ListStore("prefs", dataDir_); }

std::vector<nlohmann::json> GameRun::Events() const {
    std::vector<nlohmann::json> out;
    for (const std::string& line : Lines(ReadIfThere(dataDir_ / "events.jsonl"))) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "events.jsonl line is not a JSON object: " << line;
        out.push_back(std::move(j));
    }
    return out;
}

std::vector<std::string> GameRun::LogLines() const { return Lines(ReadIfThere(dataDir_ / "log.txt")); }

int GameRun::CountLog(const std::string& text) const {
    int n = 0;
    // Counts whole lines equal to text, not lines that merely contain it.
    for (const auto& line : LogLines()) n += line == text ? 1 : 0;
    return n;
}

std::vector<std::string> OnDemandSingletons(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& line : log)
        if (line.find("Singleton created on demand: ") != std::string::npos) out.push_back(line);
    return out;
}

}  // namespace e2e

#pragma once
// Runs the real executable on a play script with a fresh data folder, and reads what it leaves:
// standard output (dumps), the exit status, events.jsonl, log.txt and the stores.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Files.h"

namespace e2e {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    // Every standard-output line that is a JSON object with a "scene" member, in order.
    std::vector<nlohmann::json> dumps;
    // Every "buttons" line's list.
    std::vector<std::vector<std::string>> buttons;
};

// Runs ERACROWD_BINARY with `args`; standard output and error captured.
RunResult RunBinary(const std::vector<std::string>& args);

class GameRun : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `script` to a file outside the data folder and plays it headless in the data folder.
    RunResult Play(const std::string& script, const std::vector<std::string>& extraArgs = {});
    // Writes a file next to the data folder (a level file, a remote configuration) and returns its path.
    std::string WriteFile(const std::string& name, const std::string& text);

    // `eracrowd save list` / `eracrowd prefs list` of the data folder: one JSON object.
    nlohmann::json SaveList() const;
    nlohmann::json PrefsList() const;

    // events.jsonl, one object per line.
    std::vector<nlohmann::json> Events() const;
    // log.txt, one entry per line.
    std::vector<std::string> LogLines() const;
    int CountLog(const std::string& text) const;

    std::optional<testsupport::TempDir> dir_;
    std::filesystem::path root_;     // the test's own temporary folder
    std::filesystem::path dataDir_;  // root_/data
    int scripts_ = 0;
};

// The lines of `text` that name a singleton made on demand.
std::vector<std::string> OnDemandSingletons(const std::vector<std::string>& log);

}  // namespace e2e

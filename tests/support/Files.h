#pragma once
// Test files on top of the platform's file helpers: a fresh folder per test (removed afterwards) that
// writes and lists its files.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace testsupport {

class TempDir {
  public:
    // The folder's name carries `prefix` and the running test's name.
    explicit TempDir(const std::string& prefix = "eracrowd-test");
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

    // Writes `text` to `name` in the folder (replacing it) and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;
    // Names of the files in the folder, sorted.
    std::vector<std::string> Files() const;

  private:
    engine::ScopedTempDir dir_;
};

// The whole file, or empty when there is no such file (a log the run did not write).
std::string ReadIfThere(const std::filesystem::path& path);
// Writes `bytes` to `path`, replacing what was there; a failed write fails the test.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace testsupport

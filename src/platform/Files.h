#pragma once
// The few file-system needs outside the stores: reading a whole text file, a scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The largest text file read whole (a level, a play script, the build list, the remote
// configuration): far beyond any real one, it keeps a wrong path (a device, a log) from filling memory.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{8} << 20;

// The whole file; throws FileError naming the path when it cannot be read or is larger than
// `maxBytes`.
std::string ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxTextFileBytes);

// The size at which a log appended to run after run (log.txt, events.jsonl) is set aside.
inline constexpr std::uintmax_t kMaxLogBytes = std::uintmax_t{4} << 20;

// Keeps such a log from growing without end: when `path` holds `maxBytes` or more, it becomes
// "path.1", the old "path.1" becomes "path.2" and the old "path.2" goes. Failures are ignored: a log
// that cannot be rotated is still appended to.
void RotateLog(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxLogBytes);

// A fresh folder under the system's temporary directory, removed with everything in it when this goes.
class ScopedTempDir {
  public:
    explicit ScopedTempDir(const std::string& prefix);
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace engine

#pragma once
// The few file-system needs outside the stores: reading a whole text file, a scratch folder.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The whole file; throws FileError naming the path when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);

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

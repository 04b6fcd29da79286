#include "platform/Files.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace engine {

std::string ReadTextFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw FileError(fmt::format("{} is a folder, not a file", path.string()));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(fmt::format("cannot read {}", path.string()));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw FileError(fmt::format("cannot read {}", path.string()));
    return text.str();
}

ScopedTempDir::ScopedTempDir(const std::string& prefix) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(stamp));
    std::filesystem::create_directories(path_);
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace engine

/*
 * Reads text files under a size cap, shifts full logs to numbered names and ties scratch folders
 * to an object's lifetime; reading and folder creation throw on failure, while rotation and
 * clean-up go on quietly.
 */
#include "platform/Files.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace engine {

std::string ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw FileError(fmt::format("{} is a folder, not a file", path.string()));
    // Cleared first, so that a stale code from an earlier call is not reported as the reason this
    // open failed.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FileError(fmt::format("cannot read {}: {}", path.string(),
                                    errno ? std::strerror(errno) : "the file cannot be opened"));
    // Read in pieces up to one byte past the limit: a device or a pipe has no size to ask for first.
    std::string text;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail bit, so only gcount() tells how
        // much of the buffer is new.
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes)
            throw FileError(
                fmt::format("{} is larger than {} bytes, the most a text file may hold", path.string(), maxBytes));
    }
    // Reaching the end also sets the fail bit; only the bad bit means a real read error.
    if (in.bad()) throw FileError(fmt::format("cannot read {}", path.string()));
    return text;
}

void RotateLog(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A missing log sets `ec` too, so a first run stops here.
    if (ec || size < maxBytes) return;
    const std::filesystem::path older = path.string() + ".1";
    const std::filesystem::path oldest = path.string() + ".2";
    // Must come before the next rename, which would otherwise replace "path.1" and lose its
    // contents.
    if (std::filesystem::exists(older, ec)) std::filesystem::rename(older, oldest, ec);
    std::filesystem::rename(path, older, ec);
}

ScopedTempDir::ScopedTempDir(const std::string& prefix) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(stamp));
    std::filesystem::create_directories(path_);
}

ScopedTempDir::~ScopedTempDir() {
    // The error_code overload matters: an exception leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace engine

#include "app/Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace app {

std::string ReadTextFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw FileError(fmt::format("{} is a folder, not a file", path.string()));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(fmt::format("cannot read {}", path.string()));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw FileError(fmt::format("cannot read {}", path.string()));
    return text.str();
}

std::filesystem::path AssetsDir() {
    if (const char* dir = std::getenv("ERACROWD_ASSETS"); dir && *dir) return dir;
    return ERACROWD_ASSETS_DIR;
}

}  // namespace app

/*
 * Reads option files and locates the assets folder.
 */
#include "app/Files.h"

#include <cstdlib>

namespace app {

std::string ReadOptionFile(std::string_view option, const std::string& path) {
    try {
        return ReadTextFile(path);
    } catch (const FileError& e) {
        // Rethrown as the same type, so handlers for FileError still match.
        throw FileError(std::string(option) + ": " + e.what());
    }
}

std::filesystem::path AssetsDir() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("ERACROWD_ASSETS"); dir && *dir) return dir;
    return ERACROWD_ASSETS_DIR;
}

}  // namespace app

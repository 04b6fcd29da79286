#include "app/Files.h"

#include <cstdlib>

namespace app {

std::filesystem::path AssetsDir() {
    if (const char* dir = std::getenv("ERACROWD_ASSETS"); dir && *dir) return dir;
    return ERACROWD_ASSETS_DIR;
}

}  // namespace app

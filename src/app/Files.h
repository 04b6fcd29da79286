#pragma once
// The executable's file needs: text files through the platform layer, and the assets folder.
#include <filesystem>

#include "platform/Files.h"

namespace app {

using engine::FileError;
using engine::ReadTextFile;

// $ERACROWD_ASSETS when set (an installed game), else the source tree's assets folder.
std::filesystem::path AssetsDir();

}  // namespace app

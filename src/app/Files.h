#pragma once
// The executable's file needs: text files through the platform layer, and the assets folder.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace app {

using engine::FileError;
using engine::ReadTextFile;

// $ERACROWD_ASSETS when set (an installed game), else the source tree's assets folder.
std::filesystem::path AssetsDir();

// The text of the file a command-line option names; a FileError names the option too
// ("--script: cannot read s.txt: No such file or directory").
std::string ReadOptionFile(std::string_view option, const std::string& path);

}  // namespace app

#pragma once
// The executable's few file-system needs: reading a text file, the assets folder.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace app {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file; throws FileError naming the path when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);

// $ERACROWD_ASSETS when set (an installed game), else the source tree's assets folder.
std::filesystem::path AssetsDir();

}  // namespace app

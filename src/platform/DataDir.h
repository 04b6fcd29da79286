#pragma once
// Where the game keeps its files (save store, preferences, event logs).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The data directory: `cliValue` (from --data-dir) when given, else $XDG_DATA_HOME/eracrowd when that
// is set to an absolute path, else ~/.local/share/eracrowd. The folder is created if missing and the
// path returned is absolute. Throws std::runtime_error naming the folder when it cannot be made, or
// when no home folder is known, and std::invalid_argument for an empty --data-dir. With `create` false
// (a reader's lookup) nothing is made and a missing folder is no error.
std::filesystem::path ResolveDataDir(const std::optional<std::string>& cliValue, bool create = true);

// Takes "--data-dir DIR" or "--data-dir=DIR" out of `args` and returns DIR (the last one given), or
// none. std::invalid_argument when the option has no value.
std::optional<std::string> TakeDataDirOption(std::vector<std::string>& args);

}  // namespace engine

#pragma once
// `eracrowd save ...` and `eracrowd prefs ...`: look at and change the stores in the data directory
// (the commands are described in save/StoreTool.h).
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// `args` are the words after the executable's name, e.g. {"save", "list", "--data-dir", "D"}. Returns
// the exit status: 0 done, 2 refused (message on standard error), 1 when the data directory cannot be
// used.
int RunStoreTool(const std::vector<std::string>& args);
int RunStoreTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app

/*
 * Passes the store commands to the save library's tool, using the console streams when the caller
 * gives none.
 */
#include "app/SaveTool.h"

#include <iostream>

#include "save/StoreTool.h"

namespace app {

int RunStoreTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Save::RunStoreTool(args, out, err);
}

int RunStoreTool(const std::vector<std::string>& args) { return RunStoreTool(args, std::cout, std::cerr); }

}  // namespace app

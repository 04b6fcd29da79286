#pragma once
// The store tool behind `eracrowd save ...` and `eracrowd prefs ...`:
//   save list [--data-dir DIR]             every key of the save store as one JSON object
//   prefs list [--data-dir DIR]            the same for the preferences
//   save set KEY VALUE [--data-dir DIR]    writes a key of the key table as its own type
//   prefs set KEY VALUE [--data-dir DIR]
// VALUE is written as a person types it: 12, 0.5, true, Dragon, {"Pet":{"PetObject_Dragon":"Equipped"}}.
// Lists print numbers, booleans and strings as such, enums by name and maps as objects keyed by name.
#include <iosfwd>
#include <string>
#include <vector>

namespace Save {

// `args` are the words after the executable's name, starting with "save" or "prefs". Returns the exit
// status: 0 done, 2 refused (unknown key, a value of the wrong type, a bad command line; the reason
// goes to `err`), 1 when the data directory cannot be used.
int RunStoreTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Save

#pragma once
// How deep JSON text nests, found by scanning it without parsing: a guard to run before a parse of
// outside text, so that a hostile value cannot make the parse or what follows it recurse without end.
#include <string_view>

namespace engine {

// True when the brackets and braces of `text` (outside strings) nest deeper than `limit`.
bool JsonNestsDeeperThan(std::string_view text, int limit);

}  // namespace engine

#pragma once
// The window's shader programs: the lit meshes (instanced), the UI shapes and the text.
#include <string>

namespace engine::gl {

namespace shaders {
extern const char* const kHeader;
extern const char* const kLitVs;
extern const char* const kLitFs;
extern const char* const kUiVs;
extern const char* const kShapeFs;
extern const char* const kTextFs;
}  // namespace shaders

// A program from a vertex and a fragment source; what went wrong is added to `error`.
unsigned Link(const char* vs, const char* fs, std::string& error);

}  // namespace engine::gl

#pragma once
// Level scenes for tests, built by the game's own level builder and loaded the way the game loads them.
#include <string_view>

#include "content/LevelBuilder.h"

namespace engine {
class Engine;
class VirtualCamera;
}  // namespace engine

namespace testsupport {

// A build list of an empty start scene at 0 and `levels` level scenes after it, each built from
// `level` with `options` (the app-wide objects included, as no start scene made them); `out` receives
// the parts of the level scene loaded last.
void SetLevelBuild(engine::Engine& app, int levels, const content::LevelData& level, content::LevelParts& out,
                   content::LevelOptions options = {});

// The rig's virtual camera with that id, or null.
engine::VirtualCamera* RigCamera(const content::LevelParts& parts, std::string_view id);

}  // namespace testsupport

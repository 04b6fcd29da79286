/*
 * Gives an engine a list of level scenes that share one set of level data, and looks up a camera
 * in a built level by its id.
 */
#include "support/TestLevel.h"

#include <string>
#include <vector>

#include "framework/CameraTransition.h"
#include "platform/Camera.h"
#include "platform/Engine.h"

namespace testsupport {

void SetLevelBuild(engine::Engine& app, int levels, const content::LevelData& level, content::LevelParts& out,
                   content::LevelOptions options) {
    options.appWide = true;
    std::vector<engine::SceneDef> list;
    // Takes index 0 and builds nothing, so Level1 has index 1.
    list.push_back(engine::SceneDef{"Start", nullptr});
    for (int i = 1; i <= levels; ++i)
        list.push_back(engine::SceneDef{"Level" + std::to_string(i),
                                        [&out, level, options] { out = content::BuildLevelScene(level, options); }});
    app.SetBuildList(std::move(list));
}

// Returns null when the level has no camera rig or no camera with that id.
engine::VirtualCamera* RigCamera(const content::LevelParts& parts, std::string_view id) {
    if (!parts.cameras) return nullptr;
    for (const TarnwickCamera& cam : parts.cameras->cameras)
        if (cam.cameraID == id) return cam.camera.get();
    return nullptr;
}

}  // namespace testsupport

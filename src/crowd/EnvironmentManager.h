#pragma once
// The two remote road looks: the materials the road pieces take when the remote road type asks for them.
//
// Scene fields: the six materials below.
#include <memory>

#include "framework/Singleton.h"
#include "platform/Render.h"

class EnvironmentManager final : public utility::singleton::Singleton<EnvironmentManager> {
  public:
    std::shared_ptr<engine::Material> coloredTurnRoadMat;
    std::shared_ptr<engine::Material> coloredRoadMat;
    std::shared_ptr<engine::Material> coloredSideMat;
    std::shared_ptr<engine::Material> lightTurnRoadMat;
    std::shared_ptr<engine::Material> lightRoadMat;
    std::shared_ptr<engine::Material> lightSideMat;

    // The scene's manager, or null; never creates one (a made-up manager would have no materials and
    // would outlive the scene).
    static EnvironmentManager* Find();
};

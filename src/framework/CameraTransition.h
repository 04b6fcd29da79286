#pragma once
// Switches the live view between the scene's virtual cameras by id ("MainCam"
// for the run, "LevelEndCam" for the level end); the running view also tilts
// the year display toward it.
//
// Scene fields:
//   cameras          list of TarnwickCamera
//                    {camera: Ref<engine::VirtualCamera>, cameraID}
//   initialCameraId  id made live at creation; empty leaves the cameras
//                    as the scene has them
#include <string>
#include <vector>

#include "framework/Singleton.h"

namespace engine {
class VirtualCamera;
}

class TarnwickCamera {
  public:
    engine::Ref<engine::VirtualCamera> camera;
    std::string cameraID;
};

class CameraTransition final : public Tarnwick::Core::Singleton<CameraTransition> {
  public:
    std::vector<TarnwickCamera> cameras;
    std::string initialCameraId;

    // An id that no entry has leaves every camera off (a level-design error).
    void TransitionTo(const std::string& id);

  protected:
    void Awake() override;
};

/*
 * Makes one virtual camera live by switching the listed ones off and then the requested one on.
 * Choosing "MainCam" also tweens the year canvas from the level rotation set in its Start to its
 * tilted running pose.
 */
#include "framework/CameraTransition.h"

#include "framework/LookatForYearCanvas.h"
#include "platform/Camera.h"
#include "platform/Tween.h"

void CameraTransition::Awake() {
    if (!initialCameraId.empty()) TransitionTo(initialCameraId);
}

void CameraTransition::TransitionTo(const std::string& id) {
    for (const TarnwickCamera& c : cameras)
        if (auto* cam = c.camera.get()) cam->gameObject().SetActive(false);
    // With duplicate ids the first entry wins, even if its camera reference is empty.
    for (const TarnwickCamera& c : cameras) {
        if (c.cameraID != id) continue;
        if (auto* cam = c.camera.get()) cam->gameObject().SetActive(true);
        break;
    }
    if (id == "MainCam") LookatForYearCanvas::I().SwitchToLevelCam();
}

void LookatForYearCanvas::Start() { transform().SetRotation(engine::Quaternion::Euler(0, 0, 0)); }

void LookatForYearCanvas::SwitchToLevelCam() {
    engine::Tween::Rotate(transform(), engine::Vector3(33, 0, 0), 0.7f);
    engine::Tween::LocalMove(transform(), engine::Vector3(0, 4.5f, 0.6f), 0.7f);
}

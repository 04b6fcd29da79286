#pragma once
// A level file (assets/levels/NN.json): the scene values one level scene is built from. Every member
// is optional and has the default written here; docs/levels.md describes the format. New kinds of
// level content (road, gates, enemies, ...) join as new members.
#include <string>
#include <string_view>
#include <vector>

#include "content/LevelFighters.h"
#include "content/LevelRoad.h"
#include "platform/Math.h"

namespace content {

// One virtual camera of the level's rig: `position` is its offset from the crowd centre, which it
// follows; `rotation` its fixed angle, Euler degrees.
struct CameraDef {
    std::string id;
    engine::Vector3 position;
    engine::Vector3 rotation;
};

// How the real camera moves to a newly live virtual camera.
struct CameraBlendDef {
    enum class Style { Cut, EaseInOut, Linear };
    Style style = Style::EaseInOut;
    float seconds = 1.0f;
};

struct LevelData {
    std::string origin;  // where the values came from, for messages

    float winUIDelay = 2.0f;   // seconds between the win and the win screen
    float failUIDelay = 1.5f;  // seconds between the loss and the loss screen
    // The prefab GameControl instantiates when the scene holds no UI event system.
    std::string eventSystemTemplate = "EventSystem";
    // The camera live before the start tap; empty leaves the rig as the scene placed it.
    std::string initialCameraId = "StartCam";
    std::vector<CameraDef> cameras = DefaultCameras();
    CameraBlendDef cameraBlend;
    // The crowd's year when the level starts, before the year upgrade is added.
    int startingYear = 0;
    // The runner: world units a second forward (the road's corners are laid for it) and world units
    // sideways per screen pixel of the drag.
    float forwardSpeed = 8.0f;
    float horizontalSensitivity = 0.02f;
    // The road and everything on it; without a road the crowd runs on open ground.
    CourseDef course;
    // Enemies, allies and weapon pick-ups on the road.
    FightersDef fighters;
    // World x of the settings page when open and when slid out to the left (screen units).
    float settingsPageOpenX = 0;
    float settingsPageClosedX = -280;

    static std::vector<CameraDef> DefaultCameras();
};

// Reads one level file's text. `origin` names it in error messages. Throws ContentError for text that
// is not a JSON object, an unknown member, a value of the wrong type or out of range, and a camera
// rig that lacks "MainCam" or "LevelEndCam" or does not hold the initial camera.
LevelData ParseLevel(std::string_view text, const std::string& origin);

}  // namespace content

/*
 * Turns the text of one level file into a LevelData whose members start at their defaults and are
 * overwritten one by one where the JSON holds a value. Each value is read through a Reader that
 * carries the origin and the member's path, so a failure can name the place. Simple values come
 * first, then the course, then the fighters, then the cameras, because later steps take the
 * results of earlier ones. The camera rig is checked last, against whichever camera list ended up
 * in the level.
 */
#include "content/LevelFile.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "content/JsonFields.h"

namespace content {

// Initialises LevelData::cameras, so a file without "cameras" passes the rig checks in ParseLevel:
// both required ids are here, and so is "StartCam", the default initial camera.
std::vector<CameraDef> LevelData::DefaultCameras() {
    // Before the start the camera sits low behind the crowd; the run pulls it up and back; the level
    // end looks down on the formation from higher still.
    return {
        CameraDef{"StartCam", {0, 6, -8}, {25, 0, 0}},
        CameraDef{"MainCam", {0, 10, -10}, {38, 0, 0}},
        CameraDef{"LevelEndCam", {0, 16, -14}, {45, 0, 0}},
    };
}

namespace {

// Builds a fresh list instead of adding to the defaults. A file that gives "cameras" must
// therefore bring the whole rig, including "StartCam" unless it also sets "initialCameraId".
std::vector<CameraDef> ReadCameras(const json_fields::Reader& r, const json_fields::Value& value) {
    std::vector<CameraDef> out;
    r.RequireArray(value);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto e = r.Element(i);
        const auto& v = value[i];
        e.RequireObject(v, {"id", "position", "rotation"});
        CameraDef cam;
        if (!v.contains("id")) e.Fail("a camera needs an \"id\"");
        cam.id = e.Member("id").String(v["id"], false);
        // Cameras are looked up by id, so a second one with the same id would be ambiguous. Only
        // the cameras already accepted need comparing, as the current one is not in the list yet.
        for (const auto& other : out)
            if (other.id == cam.id) e.Member("id").Fail(fmt::format("camera id \"{}\" is used twice", cam.id));
        if (v.contains("position")) cam.position = e.Member("position").Vector(v["position"]);
        if (v.contains("rotation")) cam.rotation = e.Member("rotation").Vector(v["rotation"]);
        out.push_back(std::move(cam));
    }
    return out;
}

// Either member may be missing and then keeps its CameraBlendDef default: {"seconds": 2} gives a
// two-second EaseInOut.
CameraBlendDef ReadBlend(const json_fields::Reader& r, const json_fields::Value& value) {
    r.RequireObject(value, {"style", "seconds"});
    CameraBlendDef blend;
    if (value.contains("style")) {
        const std::string style = r.Member("style").String(value["style"], false);
        if (style == "cut") {
            blend.style = CameraBlendDef::Style::Cut;
        } else if (style == "easeInOut") {
            blend.style = CameraBlendDef::Style::EaseInOut;
        } else if (style == "linear") {
            blend.style = CameraBlendDef::Style::Linear;
        } else {
            r.Member("style").Fail(
                fmt::format("unknown style \"{}\" (use \"cut\", \"easeInOut\" or \"linear\")", style));
        }
    }
    if (value.contains("seconds")) blend.seconds = r.Member("seconds").Float(value["seconds"], 0, 60);
    return blend;
}

// The match is exact, including case, so "maincam" does not count as "MainCam".
bool HasCamera(const std::vector<CameraDef>& cams, const std::string& id) {
    for (const auto& c : cams)
        if (c.id == id) return true;
    return false;
}

}  // namespace

LevelData ParseLevel(std::string_view text, const std::string& origin) {
    // `doc` refers into `file`, so `file` must live until the last value has been read.
    const json_fields::Document file = json_fields::Parse(text, origin);
    const json_fields::Value& doc = file.root();
    const json_fields::Reader root(origin, "");
    // A new level member has to be added to this list as well as read below, or files that use it
    // are refused as having an unknown member.
    root.RequireObject(doc, {"winUIDelay",
                             "failUIDelay",
                             "eventSystemTemplate",
                             "initialCameraId",
                             "cameras",
                             "settingsPageOpenX",
                             "settingsPageClosedX",
                             "cameraBlend",
                             "startingYear",
                             "forwardSpeed",
                             "horizontalSensitivity",
                             "road",
                             "gates",
                             "upgradeGates",
                             "bridges",
                             "stopShooting",
                             "finish",
                             "enemies",
                             "allies",
                             "weapons",
                             "formation",
                             "traps",
                             "barrels",
                             "pits",
                             "pets"});

    LevelData level;
    level.origin = origin;
    constexpr float maxDelay = 600.0f;
    if (doc.contains("winUIDelay")) level.winUIDelay = root.Member("winUIDelay").Float(doc["winUIDelay"], 0, maxDelay);
    if (doc.contains("failUIDelay"))
        level.failUIDelay = root.Member("failUIDelay").Float(doc["failUIDelay"], 0, maxDelay);
    if (doc.contains("eventSystemTemplate"))
        level.eventSystemTemplate = root.Member("eventSystemTemplate").String(doc["eventSystemTemplate"], false);
    // An empty id is a legal value here, and the camera lookup at the end skips it.
    if (doc.contains("initialCameraId"))
        level.initialCameraId = root.Member("initialCameraId").String(doc["initialCameraId"], true);
    constexpr float maxX = 100000.0f;
    if (doc.contains("settingsPageOpenX"))
        level.settingsPageOpenX = root.Member("settingsPageOpenX").Float(doc["settingsPageOpenX"], -maxX, maxX);
    if (doc.contains("settingsPageClosedX"))
        level.settingsPageClosedX = root.Member("settingsPageClosedX").Float(doc["settingsPageClosedX"], -maxX, maxX);
    // The bounds are the whole 32-bit range, so negative years pass and only values that do not
    // fit are refused.
    if (doc.contains("startingYear"))
        level.startingYear = root.Member("startingYear")
                                 .Int(doc["startingYear"], std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max());
    // The corner triggers are placed for the runner's speed; they are checked for 6 to 12.
    if (doc.contains("forwardSpeed"))
        level.forwardSpeed = root.Member("forwardSpeed").Float(doc["forwardSpeed"], 6, 12);
    // The lower bound keeps a drag from having no effect. At 0.02, dragging 100 pixels moves the
    // crowd 2 units.
    if (doc.contains("horizontalSensitivity"))
        level.horizontalSensitivity =
            root.Member("horizontalSensitivity").Float(doc["horizontalSensitivity"], 0.001f, 0.2f);
    // The speed must be final by now, because corner and gate spacing are checked against it; the
    // fighters in turn are checked against the finished course.
    level.course = ReadCourse(root, doc, level.forwardSpeed);
    level.fighters = ReadFighters(root, doc, level.course);
    if (doc.contains("cameraBlend")) level.cameraBlend = ReadBlend(root.Member("cameraBlend"), doc["cameraBlend"]);
    if (doc.contains("cameras")) level.cameras = ReadCameras(root.Member("cameras"), doc["cameras"]);

    // The run and the finish switch to these two by id; without them every camera goes dark.
    for (const char* required : {"MainCam", "LevelEndCam"})
        if (!HasCamera(level.cameras, required))
            root.Member("cameras").Fail(fmt::format("the rig needs a camera with id \"{}\"", required));
    // This runs after "cameras" is read, so it also catches a file that replaces the rig but
    // leaves the default "StartCam" as the initial camera.
    if (!level.initialCameraId.empty() && !HasCamera(level.cameras, level.initialCameraId))
        root.Member("initialCameraId").Fail(fmt::format("no camera has id \"{}\"", level.initialCameraId));
    return level;
}

}  // namespace content

/*
 * Turns the build list's JSON text into a checked list of scenes in build order. ParseBuildList
 * walks the scenes array once, building each entry in a local and appending it only after its
 * checks pass, and then asks FirstLevelIndex whether a level exists at all. A Fail ends the parse,
 * so a caller gets a complete list or none.
 */
#include "content/BuildList.h"

#include <fmt/format.h>

#include "content/JsonFields.h"

namespace content {

int BuildList::FirstLevelIndex() const {
    // Scenes are stored in file order, so the first match is also the lowest build index.
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].kind == SceneKind::Level) return static_cast<int>(i);
    return -1;
}

BuildList ParseBuildList(std::string_view text, const std::string& origin) {
    const json_fields::Document file = json_fields::Parse(text, origin);
    const json_fields::Value& doc = file.root();
    const json_fields::Reader root(origin, "");
    root.RequireObject(doc, {"scenes"});
    if (!doc.contains("scenes")) root.Fail("needs a \"scenes\" array");
    const auto scenesReader = root.Member("scenes");
    const auto& list = scenesReader.RequireArray(doc["scenes"]);
    if (list.empty()) scenesReader.Fail("the build list is empty");

    BuildList out;
    constexpr int maxScenes = 10000;
    if (list.size() > maxScenes) scenesReader.Fail(fmt::format("more than {} scenes", maxScenes));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto r = scenesReader.Element(i);
        const auto& v = list[i];
        r.RequireObject(v, {"name", "kind", "level", "skipToSceneNumber"});
        SceneEntry e;
        if (!v.contains("name")) r.Fail("a scene needs a \"name\"");
        e.name = r.Member("name").String(v["name"], false);
        if (!v.contains("kind")) r.Fail("a scene needs a \"kind\" (\"start\", \"handover\" or \"level\")");
        const std::string kind = r.Member("kind").String(v["kind"], false);
        if (kind == "start") {
            e.kind = SceneKind::Start;
        } else if (kind == "handover") {
            e.kind = SceneKind::HandOver;
        } else if (kind == "level") {
            e.kind = SceneKind::Level;
        } else {
            r.Member("kind").Fail(fmt::format("unknown kind \"{}\" (use \"start\", \"handover\" or \"level\")", kind));
        }
        if (e.kind == SceneKind::Level) {
            if (!v.contains("level")) r.Fail("a level scene needs a \"level\" file");
            e.levelFile = r.Member("level").String(v["level"], false);
            // Level files live under the assets folder; a path that climbs out of it is a mistake.
            if (e.levelFile.front() == '/' || e.levelFile.find("..") != std::string::npos)
                r.Member("level").Fail("must be a path inside the assets folder, without \"..\"");
        } else if (v.contains("level")) {
            r.Member("level").Fail("only level scenes name a level file");
        }
        if (v.contains("skipToSceneNumber")) {
            if (e.kind != SceneKind::Start) r.Member("skipToSceneNumber").Fail("only the start scene skips");
            // Checked against the length of the whole array, since a skip may point at scenes not
            // read yet: with 5 scenes, -1 to 4 pass. The scene cap above keeps the cast to int
            // lossless.
            e.skipToSceneNumber =
                r.Member("skipToSceneNumber").Int(v["skipToSceneNumber"], -1, static_cast<int>(list.size()) - 1);
        }
        // Both sides are booleans, so one comparison catches two mistakes: a level at index 0
        // gives false != true, and a second start at index 2 gives true != false.
        if ((e.kind == SceneKind::Start) != (i == 0))
            r.Member("kind").Fail("scene 0, and only scene 0, is the start scene");
        out.scenes.push_back(std::move(e));
    }
    // With scene 0 already known to be the start, this guarantees at least two scenes, so the
    // default skip target of 1 exists.
    if (out.FirstLevelIndex() < 0) scenesReader.Fail("the build list holds no level scene");
    return out;
}

}  // namespace content

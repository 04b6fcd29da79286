#pragma once
// The build list (assets/scenes.json): which scene sits at which build index. docs/levels.md
// describes the format.
#include <string>
#include <string_view>
#include <vector>

namespace content {

enum class SceneKind { Start, HandOver, Level };

struct SceneEntry {
    std::string name;
    SceneKind kind = SceneKind::Level;
    std::string levelFile;      // level scenes: path relative to the assets folder
    int skipToSceneNumber = 1;  // the start scene: where its skip goes (<= 0: the next scene)
};

struct BuildList {
    std::vector<SceneEntry> scenes;
    // Index of the first level scene, or -1 when the list has none.
    int FirstLevelIndex() const;
};

// Reads the build list's text; `origin` names it in error messages. Throws ContentError unless scene 0
// is the one start scene, every level scene names a level file, and the start scene skips inside the
// list.
BuildList ParseBuildList(std::string_view text, const std::string& origin);

}  // namespace content

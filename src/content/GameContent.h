#pragma once
// Everything the shipped game is built from: the build list and the level file of each level scene,
// read and checked before the first scene loads, and turned into the engine's build list.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "content/LevelFile.h"
#include "platform/Scene.h"

namespace content {

// Reads a file of the assets folder by its path relative to that folder; throws ContentError when the
// file cannot be read. The front end supplies it (only the platform layer touches files).
using AssetReader = std::function<std::string(const std::string& relativePath)>;

struct Catalogue;

struct GameContent {
    std::shared_ptr<const Catalogue> catalogue;
    BuildList list;
    std::vector<std::optional<LevelData>> levels;  // by build index; set for level scenes

    // Plays `level` as the first level scene and has the start scene skip straight to it, past the
    // hand-over scene, so the file is played whatever scene the save store names.
    void PlayFirst(LevelData level);
};

// Reads "scenes.json" and every level file it names. Throws ContentError naming the file and member.
GameContent LoadGameContent(const AssetReader& read);

// Throws ContentError when the level names a prefab, an enemy or a weapon that does not exist.
void CheckLevelPrefabs(const LevelData& level);

// The engine's build list: one SceneDef per entry, each building its scene from the content.
std::vector<engine::SceneDef> MakeScenes(const GameContent& content);

}  // namespace content

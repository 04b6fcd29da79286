/*
 * Reads the game's files through the caller's reader, checks them against each other and turns the
 * result into scene definitions for the engine. LoadGameContent makes the catalogue active before
 * it checks the shop and the levels, which refer to it. `levels` runs parallel to the build list,
 * one slot to a scene, and MakeScenes copies what it needs out of both, so PlayFirst has an effect
 * only when called before it.
 */
#include "content/GameContent.h"

#include <fmt/format.h>

#include <memory>

#include "content/Catalogue.h"
#include "content/ContentError.h"
#include "content/LevelBuilder.h"
#include "content/Prefabs.h"
#include "content/SceneAssembly.h"
#include "content/ShopCatalogue.h"

namespace content {

// Needs a build list with a level scene in it and `levels` already sized to match. The level's
// slot is overwritten, and entry 0, the start scene, gets the index to skip to.
void GameContent::PlayFirst(LevelData level) {
    const int first = list.FirstLevelIndex();
    levels[static_cast<std::size_t>(first)] = std::move(level);
    list.scenes[0].skipToSceneNumber = first;
}

GameContent LoadGameContent(const AssetReader& read) {
    GameContent out;
    // The catalogue first: the level files name its enemies and weapons.
    out.catalogue = LoadCatalogue(read);
    // CheckLevelPrefabs below looks fighters up in the active catalogue, so this has to come
    // before the level files are read.
    SetActiveCatalogue(out.catalogue);
    out.list = ParseBuildList(read("scenes.json"), "scenes.json");
    {
        auto shop = ParseShopCatalogue(read("catalogue/shop.json"), "catalogue/shop.json");
        // Checked before it becomes the active shop, so a shop that fails is never put in place;
        // the move afterwards leaves `shop` empty.
        CheckShopAssets(*shop, *out.catalogue, "catalogue/shop.json");
        SetActiveShopCatalogue(std::move(shop));
    }
    // One slot to a scene, so a build index finds its level directly; slots of other kinds of
    // scene stay empty.
    out.levels.resize(out.list.scenes.size());
    for (std::size_t i = 0; i < out.list.scenes.size(); ++i) {
        const SceneEntry& e = out.list.scenes[i];
        if (e.kind != SceneKind::Level) continue;
        LevelData level = ParseLevel(read(e.levelFile), e.levelFile);
        CheckLevelPrefabs(level);
        out.levels[i] = std::move(level);
    }
    return out;
}

void CheckLevelPrefabs(const LevelData& level) {
    if (!Prefabs::Find(level.eventSystemTemplate))
        throw ContentError(fmt::format("{}: eventSystemTemplate: no prefab is named \"{}\" (known: {})", level.origin,
                                       level.eventSystemTemplate, Prefabs::NamesList()));
    // Another kind of prefab in its place leaves the level without its input events: a tap would
    // no longer start the run.
    if (!Prefabs::Find(level.eventSystemTemplate, PrefabKind::EventSystem))
        throw ContentError(fmt::format("{}: eventSystemTemplate: \"{}\" is not an event system prefab (those are: {})",
                                       level.origin, level.eventSystemTemplate,
                                       Prefabs::NamesList(PrefabKind::EventSystem)));
    CheckFighters(level, ActiveCatalogue());
}

// The build functions run later, when a scene loads, so they capture their own copies and do not
// refer to `content`, which may be gone by then. A Level entry needs its slot in `levels` filled,
// as it is dereferenced here.
std::vector<engine::SceneDef> MakeScenes(const GameContent& content) {
    std::vector<engine::SceneDef> out;
    for (std::size_t i = 0; i < content.list.scenes.size(); ++i) {
        const SceneEntry& e = content.list.scenes[i];
        engine::SceneDef def;
        def.name = e.name;
        switch (e.kind) {
            case SceneKind::Start: {
                const int skip = e.skipToSceneNumber;
                def.build = [skip] { BuildStartScene(skip); };
                break;
            }
            case SceneKind::HandOver:
                def.build = [] { BuildHandOverScene(); };
                break;
            case SceneKind::Level: {
                // One copy of the level's values, shared by every copy of the build list.
                auto level = std::make_shared<const LevelData>(*content.levels[i]);
                def.build = [level] { BuildLevelScene(*level); };
                break;
            }
        }
        out.push_back(std::move(def));
    }
    return out;
}

}  // namespace content

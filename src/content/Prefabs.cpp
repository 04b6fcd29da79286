/*
 * Keeps a fixed table of named object templates and finds them by name, optionally requiring a
 * kind as well. Both lookups and the name lists read the same registry, which is built on first
 * use. A name that is absent, or registered under another kind, gives null, so callers must check
 * the result.
 */
#include "content/Prefabs.h"

#include <map>
#include <memory>
#include <optional>

#include "content/Catalogue.h"
#include "content/CatalogueTemplates.h"
#include "framework/LevelTracker.h"
#include "platform/GameObject.h"
#include "platform/UIEvents.h"

namespace content {
namespace {

// One crowd member, made from the active catalogue; its models and weapon come from the scene's shared set.
void BuildStickMan(engine::GameObject& go) { BuildMember(ActiveCatalogue(), go); }

struct Prefab {
    PrefabKind kind;
    engine::TemplateRef prefab;
};

// The transparent std::less<> lets find take a string_view directly, without building a
// std::string.
const std::map<std::string, Prefab, std::less<>>& Registry() {
    static const std::map<std::string, Prefab, std::less<>> registry = {
        {"EventSystem",
         {PrefabKind::EventSystem,
          engine::MakeTemplate("EventSystem", [](engine::GameObject& go) { go.AddComponent<engine::EventSystem>(); })}},
        {"StickMan", {PrefabKind::CrowdMember, engine::MakeTemplate("StickMan", BuildStickMan)}},
        {"LevelTracker",
         {PrefabKind::LevelTracker,
          engine::MakeTemplate("LevelTracker", [](engine::GameObject& go) { go.AddComponent<::LevelTracker>(); })}},
    };
    return registry;
}

// Without a kind this gives "EventSystem", "LevelTracker", "StickMan", in the map's sorted order;
// a kind with no entries gives an empty string.
std::string Names(const std::optional<PrefabKind>& kind) {
    std::string out;
    for (const auto& [name, p] : Registry())
        if (!kind || p.kind == *kind) out += (out.empty() ? "\"" : ", \"") + name + "\"";
    return out;
}

}  // namespace

engine::TemplateRef Prefabs::Find(std::string_view name) {
    const auto& r = Registry();
    const auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.prefab;
}

engine::TemplateRef Prefabs::Find(std::string_view name, PrefabKind kind) {
    const auto& r = Registry();
    const auto it = r.find(name);
    // The end test must come first: an absent name leaves no entry whose kind could be read.
    return it == r.end() || it->second.kind != kind ? nullptr : it->second.prefab;
}

std::string Prefabs::NamesList() { return Names(std::nullopt); }
std::string Prefabs::NamesList(PrefabKind kind) { return Names(kind); }

engine::TemplateRef Prefabs::LevelTracker() { return Find("LevelTracker"); }

}  // namespace content

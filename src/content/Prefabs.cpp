#include "content/Prefabs.h"

#include <map>
#include <memory>

#include "content/Catalogue.h"
#include "content/CatalogueTemplates.h"
#include "framework/LevelTracker.h"
#include "platform/GameObject.h"
#include "platform/UIEvents.h"

namespace content {
namespace {

// One crowd member, made from the active catalogue: a model for every age, a slot for every weapon.
void BuildStickMan(engine::GameObject& go) { BuildMember(ActiveCatalogue(), go); }

const std::map<std::string, engine::TemplateRef, std::less<>>& Registry() {
    static const std::map<std::string, engine::TemplateRef, std::less<>> registry = {
        {"EventSystem",
         engine::MakeTemplate("EventSystem", [](engine::GameObject& go) { go.AddComponent<engine::EventSystem>(); })},
        {"StickMan", engine::MakeTemplate("StickMan", BuildStickMan)},
        {"LevelTracker",
         engine::MakeTemplate("LevelTracker", [](engine::GameObject& go) { go.AddComponent<::LevelTracker>(); })},
    };
    return registry;
}

}  // namespace

engine::TemplateRef Prefabs::Find(std::string_view name) {
    const auto& r = Registry();
    const auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::string Prefabs::NamesList() {
    std::string out;
    for (const auto& [name, t] : Registry()) out += (out.empty() ? "\"" : ", \"") + name + "\"";
    return out;
}

engine::TemplateRef Prefabs::LevelTracker() { return Find("LevelTracker"); }

}  // namespace content

#include "content/Prefabs.h"

#include <map>

#include "crowd/StickMan.h"
#include "evolution/CharacterBody.h"
#include "framework/LevelTracker.h"
#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/UIEvents.h"

namespace content {
namespace {

// One crowd member: the pooled member, its body, and the capsule that meets enemies, traps and bullets.
// The shared stick-man mesh stands on the member's feet, in the crowd's blue.
void BuildStickMan(engine::GameObject& go) {
    go.tag = "Character";
    go.AddComponent<StickMan>();
    auto& body = go.AddComponent<CharacterBody>();
    auto& anim = go.AddComponent<engine::Animator>();
    auto& mesh = go.AddComponent<engine::SkinnedMeshRenderer>();
    mesh.mesh.size = {0.55f, 1.8f, 0.4f};
    mesh.mesh.center = {0, 0.9f, 0};
    mesh.SetSharedMaterial(engine::Material::Create("CrowdMember", {0.16f, 0.55f, 0.95f, 1}));
    body.anim = &anim;
    body.renderer = &mesh;
    go.AddComponent<engine::Rigidbody>();
    auto& capsule = go.AddComponent<engine::CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
}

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

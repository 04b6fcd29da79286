#include "content/Prefabs.h"

#include <array>
#include <map>
#include <memory>

#include "crowd/StickMan.h"
#include "evolution/Character.h"
#include "evolution/CharacterBody.h"
#include "evolution/CharacterSO.h"
#include "framework/LevelTracker.h"
#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/UIEvents.h"

namespace content {
namespace {

// One crowd member: the pooled member, its body, and the capsule that meets enemies, traps and bullets.
// The model of each age, in age order: who the crowd is then and the colour that tells the ages apart
// at a glance on a small screen. Later ages stand a little taller.
struct AgeModel {
    Character::CharacterType type;
    const char* name;
    engine::Color colour;
};
constexpr std::array<AgeModel, 26> kAgeModels{{
    {Character::CharacterType::LeafSkirt, "LeafSkirt", {0.45f, 0.70f, 0.25f, 1}},
    {Character::CharacterType::Viking, "Viking", {0.62f, 0.42f, 0.26f, 1}},
    {Character::CharacterType::Hoplite, "Hoplite", {0.85f, 0.62f, 0.20f, 1}},
    {Character::CharacterType::Knight, "Knight", {0.70f, 0.72f, 0.78f, 1}},
    {Character::CharacterType::Indian, "Indian", {0.80f, 0.40f, 0.22f, 1}},
    {Character::CharacterType::Crossbowman, "Crossbowman", {0.30f, 0.50f, 0.30f, 1}},
    {Character::CharacterType::Ninja, "Ninja", {0.18f, 0.18f, 0.24f, 1}},
    {Character::CharacterType::Soldier, "Soldier", {0.45f, 0.50f, 0.28f, 1}},
    {Character::CharacterType::Commander, "Commander", {0.20f, 0.30f, 0.60f, 1}},
    {Character::CharacterType::Mafia, "Mafia", {0.30f, 0.28f, 0.30f, 1}},
    {Character::CharacterType::Gangster, "Gangster", {0.55f, 0.20f, 0.25f, 1}},
    {Character::CharacterType::FlameThrower, "FlameThrower", {0.95f, 0.45f, 0.10f, 1}},
    {Character::CharacterType::Psycho, "Psycho", {0.75f, 0.75f, 0.70f, 1}},
    {Character::CharacterType::Swat, "Swat", {0.15f, 0.22f, 0.35f, 1}},
    {Character::CharacterType::ModernSoldier, "ModernSoldier", {0.52f, 0.48f, 0.36f, 1}},
    {Character::CharacterType::FutureSoldier, "FutureSoldier", {0.20f, 0.65f, 0.75f, 1}},
    {Character::CharacterType::Robot, "Robot", {0.60f, 0.65f, 0.70f, 1}},
    {Character::CharacterType::Scifi, "Scifi", {0.90f, 0.90f, 0.95f, 1}},
    {Character::CharacterType::StarGirl, "StarGirl", {0.95f, 0.45f, 0.75f, 1}},
    {Character::CharacterType::Alien, "Alien", {0.40f, 0.90f, 0.35f, 1}},
    {Character::CharacterType::BonusWizard, "BonusWizard", {0.45f, 0.25f, 0.80f, 1}},
    {Character::CharacterType::BonusStormTrooper, "BonusStormTrooper", {0.96f, 0.96f, 0.96f, 1}},
    {Character::CharacterType::BonusMafia, "BonusMafia", {0.12f, 0.12f, 0.12f, 1}},
    {Character::CharacterType::BonusDracula, "BonusDracula", {0.60f, 0.05f, 0.10f, 1}},
    {Character::CharacterType::BonusPharaoh, "BonusPharaoh", {0.95f, 0.80f, 0.25f, 1}},
    {Character::CharacterType::BonusSchoolGirl, "BonusSchoolGirl", {0.95f, 0.60f, 0.65f, 1}},
}};

// One definition per age, shared by every member (definitions are read, never changed, in play).
const std::array<std::shared_ptr<CharacterSO>, 26>& AgeCharacters() {
    static const std::array<std::shared_ptr<CharacterSO>, 26> characters = [] {
        std::array<std::shared_ptr<CharacterSO>, 26> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto so = std::make_shared<CharacterSO>();
            so->name = kAgeModels[i].name;
            so->displayName = kAgeModels[i].name;
            so->type = kAgeModels[i].type;
            so->age = static_cast<YearManager::Age>(i);
            so->isMeshBody = true;
            out[i] = std::move(so);
        }
        return out;
    }();
    return characters;
}

constexpr engine::Vector3 kBodySize{0.55f, 1.8f, 0.4f};

// One crowd member: the pooled member, its body with the shared stick-man mesh and a complete model
// for every age (shown by the body as the crowd's age changes), and the capsule that meets enemies,
// traps and bullets.
void BuildStickMan(engine::GameObject& go) {
    go.tag = "Character";
    go.AddComponent<StickMan>();
    auto& body = go.AddComponent<CharacterBody>();
    auto& anim = go.AddComponent<engine::Animator>();
    auto& mesh = go.AddComponent<engine::SkinnedMeshRenderer>();
    mesh.mesh.size = kBodySize;
    mesh.mesh.center = {0, kBodySize.y / 2, 0};
    mesh.SetSharedMaterial(engine::Material::Create("CrowdMember", {0.16f, 0.55f, 0.95f, 1}));
    body.anim = &anim;
    body.renderer = &mesh;
    go.AddComponent<engine::Rigidbody>();
    auto& capsule = go.AddComponent<engine::CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    const auto& characters = AgeCharacters();
    for (std::size_t i = 0; i < characters.size(); ++i) {
        engine::GameObject& model = go.engine().CreateGameObject(kAgeModels[i].name);
        model.transform().SetParent(&go.transform(), false);
        model.AddComponent<Character>().characterSO = characters[i];
        model.AddComponent<engine::Animator>();
        auto& look = model.AddComponent<engine::SkinnedMeshRenderer>();
        const float tall = 1.0f + 0.004f * static_cast<float>(i);
        look.mesh.size = {kBodySize.x, kBodySize.y * tall, kBodySize.z};
        look.mesh.center = {0, kBodySize.y * tall / 2, 0};
        look.SetSharedMaterial(engine::Material::Create(std::string(kAgeModels[i].name), kAgeModels[i].colour));
        model.SetActive(false);
        body.bodyTypes.emplace_back(&model);
    }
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

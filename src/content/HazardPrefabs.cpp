/*
 * Builds the templates for the level-end formation's enemies, for the pet pick-up and for the
 * burst of a pet's laser hit. Each public function makes its template on the first call, keeps it
 * in a local static and returns that same reference from then on. The builders behind them fill
 * one object with components and hand those components pointers to each other, so the addresses
 * must hold while more are added. The pet builder asks for the laser hit template itself, so
 * callers need not prepare it first.
 */
#include "content/HazardPrefabs.h"
#include "content/SceneParts.h"

#include <array>
#include <string>

#include "combat/Collectable.h"
#include "combat/EnemyBase.h"
#include "pets/PetController.h"
#include "pets/PetFire.h"
#include "pets/PetFollow.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/RenderLine.h"
#include "platform/UI.h"

namespace content::hazards {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Size and centre go on the mesh and leave the transform alone, so parts hung below a body, such
// as wings or a dome, are not stretched with it.
engine::MeshRenderer& Mesh(GameObject& go, engine::PrimitiveType shape, Vector3 size, Vector3 centre, Color colour,
                           const std::string& material) {
    auto& mr = go.AddComponent<engine::MeshRenderer>();
    mr.mesh.primitive = shape;
    mr.mesh.size = size;
    mr.mesh.center = centre;
    mr.SetSharedMaterial(engine::Material::Create(material, colour));
    return mr;
}

// A formation enemy: a body `scale` times a crowd member's, its hit box tagged "Enemy" on its own object.
void BuildFormationEnemy(GameObject& go, float scale, Color colour, const char* material) {
    go.tag = "Enemy";
    go.AddComponent<engine::Animator>();
    auto& agent = go.AddComponent<engine::NavMeshAgent>();
    // The agent starts switched off and nothing in this builder turns it on; the enemy gets a
    // pointer to it below.
    agent.SetEnabled(false);
    auto& box = go.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    // The centre's height is half the box's, so the feet stay at the object's origin at any scale:
    // at 1.7 the box is 3.23 high and centred at 1.615. Change both factors together. The body
    // mesh below is as tall but slimmer, leaving the hit box 0.05 wider on each side at scale 1.
    box.size = Vector3{0.7f, 1.9f, 0.6f} * scale;
    box.center = {0, 0.95f * scale, 0};
    auto& body = go.AddComponent<engine::SkinnedMeshRenderer>();
    body.mesh.size = Vector3{0.6f, 1.9f, 0.45f} * scale;
    body.mesh.center = {0, 0.95f * scale, 0};
    body.SetSharedMaterial(engine::Material::Create(material, colour));
    auto& enemy = go.AddComponent<LevelEndEnemy>();
    enemy.agent = &agent;
}

// One row for each model the pet template carries, in the order the controller lists them. A new
// kind needs a row here and a case in the switch of BuildPet; with the row alone its body would
// have no mesh.
constexpr std::array<std::pair<PetType, Color>, 5> kPetModels{{
    {PetType::Normal, {1.0f, 0.85f, 0.3f, 1}},
    {PetType::Dragon, {0.9f, 0.25f, 0.2f, 1}},
    {PetType::Ufo, {0.5f, 0.9f, 0.5f, 1}},
    {PetType::Drone, {0.35f, 0.4f, 0.5f, 1}},
    {PetType::Robot, {0.6f, 0.75f, 0.95f, 1}},
}};

// The line starts disabled, so a new pet shows no beam until something enables it.
engine::LineRenderer& Laser(GameObject& go, float width, Color start, Color end) {
    auto& line = go.AddComponent<engine::LineRenderer>();
    line.startWidth = line.endWidth = width;
    line.colorGradient = engine::Gradient(start, end);
    line.SetEnabled(false);
    return line;
}

// Puts every kind's model into one object, each under its own inactive root with a holder that
// gathers its parts. No kind is chosen here.
void BuildPet(GameObject& go) {
    auto& controller = go.AddComponent<PetController>();
    auto& follow = go.AddComponent<PetFollow>();
    auto& fire = go.AddComponent<PetFire>();
    // The links run both ways: the controller reaches its follow and fire parts, and each of them
    // reaches the controller.
    controller._petFollow = &follow;
    controller._petFire = &fire;
    follow._petController = &controller;
    fire._petController = &controller;
    controller.collectDuration = 0.6f;
    auto& range = go.AddComponent<engine::SphereCollider>();
    range.isTrigger = true;
    range.radius = 1.2f;
    controller.collectableScript = &go.AddComponent<Tarnwick::Collectable::Collectable>();

    for (const auto& [type, colour] : kPetModels) {
        // The enum's value is the index, so the names array must keep the enum's order.
        const std::string name(engine::EnumNames<PetType>::names[static_cast<std::size_t>(type)]);
        GameObject& root = Child(name + "Root", go, {0, 1.2f, 0});
        GameObject& model = Child(name, root);
        GameObject& mesh = Child("Body", model);
        // Each kind its own shape: a round pet, a long-bodied dragon, a flat saucer, a boxy drone, a robot.
        switch (type) {
            case PetType::Normal:
                Mesh(mesh, engine::PrimitiveType::Sphere, {0.7f, 0.7f, 0.7f}, {}, colour, "PetNormal");
                break;
            case PetType::Dragon:
                Mesh(mesh, engine::PrimitiveType::Capsule, {0.5f, 0.5f, 1.1f}, {}, colour, "PetDragon");
                Mesh(Child("Wings", mesh), engine::PrimitiveType::Cube, {1.6f, 0.06f, 0.45f}, {}, colour * 0.8f,
                     "PetDragonWings");
                break;
            case PetType::Ufo:
                Mesh(mesh, engine::PrimitiveType::Cylinder, {1.1f, 0.2f, 1.1f}, {}, colour, "PetUfo");
                Mesh(Child("Dome", mesh), engine::PrimitiveType::Sphere, {0.5f, 0.4f, 0.5f}, {0, 0.15f, 0},
                     Color{0.7f, 0.9f, 1.0f, 1}, "PetUfoDome");
                break;
            case PetType::Drone:
                Mesh(mesh, engine::PrimitiveType::Cube, {0.6f, 0.25f, 0.6f}, {}, colour, "PetDrone");
                Mesh(Child("Rotors", mesh), engine::PrimitiveType::Cube, {1.3f, 0.04f, 0.12f}, {0, 0.18f, 0},
                     Color{0.9f, 0.9f, 0.9f, 1}, "PetDroneRotor");
                break;
            case PetType::Robot:
                Mesh(mesh, engine::PrimitiveType::Cube, {0.55f, 0.7f, 0.45f}, {}, colour, "PetRobot");
                // The body reaches 0.35 above its centre, and a head 0.3 high centred at 0.5
                // starts at 0.35, so the two just meet.
                Mesh(Child("Head", mesh), engine::PrimitiveType::Cube, {0.4f, 0.3f, 0.35f}, {0, 0.5f, 0}, colour * 0.9f,
                     "PetRobotHead");
                break;
        }
        // Hung below the model, so the muzzle moves and turns with it.
        GameObject& source = Child("FireSource", model, {0, 0, 0.45f});
        auto& holder = root.AddComponent<PetReferenceHolder>();
        holder.petType = type;
        holder.petObjectTransform = &model.transform();
        holder.fireSource = &source.transform();
        // All kinds share this one template.
        holder.petFireParticle = LaserHit();
        // Both lines hang from the pet itself, not from the kind's root, so deactivating the root
        // does not cover them. Their names repeat for each kind; the holder's pointers tell them
        // apart.
        holder.laserLine = &Laser(Child("Laser", go), 0.12f, Color{1.0f, 0.25f, 0.9f, 1}, Color{1.0f, 0.6f, 1.0f, 1});
        holder.laserOutLine =
            &Laser(Child("LaserOutline", go), 0.3f, Color{1.0f, 0.2f, 0.6f, 0.45f}, Color{1.0f, 0.2f, 0.6f, 0.2f});
        holder.petAnimator = &model.AddComponent<engine::Animator>();
        root.SetActive(false);
        // The holder sits on the inactive root, so the controller reaches it through this list.
        controller.pets.emplace_back(&holder);
    }

    // Over an uncollected pick-up: its label and its sparkle.
    GameObject& label = Child("AdoptMe", go, {0, 2.6f, 0});
    // In world space the size and font size below are scene units, not pixels.
    label.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
    engine::RectTransform::Of(label).SetSizeDelta({3, 0.8f});
    auto& text = label.AddComponent<engine::Text>();
    text.text = "ADOPT ME!";
    text.fontSize = 0.55f;
    text.raycastTarget = false;
    controller.adoptMeText = &label;
    GameObject& sparkle = Child("Sparkle", go, {0, 1.2f, 0});
    auto& sparks = sparkle.AddComponent<engine::ParticleSystem>();
    sparks.main().loop = true;
    sparks.main().playOnAwake = true;
    sparks.main().startColor = Color{1.0f, 0.95f, 0.5f, 1};
    sparks.main().startSize = 0.25f;
    controller.collectableSparkle = &sparkle;
}

// Starts by itself when an instance wakes. A particle emitted at the end of the 0.1 second run
// lives 0.35 more, so an instance removed before about 0.45 seconds can cut it short.
void BuildLaserHit(GameObject& go) {
    auto& burst = go.AddComponent<engine::ParticleSystem>();
    burst.main().playOnAwake = true;
    burst.main().startColor = Color{1.0f, 0.4f, 0.9f, 1};
    burst.main().startLifetime = 0.35f;
    burst.main().startSize = 0.3f;
    burst.main().duration = 0.1f;
}

}  // namespace

engine::TemplateRef FormationBasic() {
    static const engine::TemplateRef t = engine::MakeTemplate("LevelEndEnemy", [](GameObject& go) {
        BuildFormationEnemy(go, 1.0f, {0.85f, 0.2f, 0.2f, 1}, "FormationBasic");
    });
    return t;
}

engine::TemplateRef FormationBoss() {
    static const engine::TemplateRef t = engine::MakeTemplate("LevelEndBoss", [](GameObject& go) {
        BuildFormationEnemy(go, 1.7f, {0.55f, 0.1f, 0.45f, 1}, "FormationBoss");
    });
    return t;
}

engine::TemplateRef FormationRare() {
    static const engine::TemplateRef t = engine::MakeTemplate("LevelEndRare", [](GameObject& go) {
        BuildFormationEnemy(go, 1.3f, {0.95f, 0.75f, 0.15f, 1}, "FormationRare");
    });
    return t;
}

// One template serves all the kinds.
engine::TemplateRef Pet() {
    static const engine::TemplateRef t = engine::MakeTemplate("Pet", BuildPet);
    return t;
}

engine::TemplateRef LaserHit() {
    static const engine::TemplateRef t = engine::MakeTemplate("PetLaserHit", BuildLaserHit);
    return t;
}

}  // namespace content::hazards

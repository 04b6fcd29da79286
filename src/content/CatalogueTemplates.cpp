/*
 * Turns the parsed catalogue definitions into shared data assets and object templates, and builds
 * crowd members from the result. BuildCatalogueAssets fills a Catalogue in dependency order:
 * projectiles, weapons, characters, skins, then the damage number, the ally and the enemies, since
 * later steps look up what earlier ones stored. Each template is a builder function holding its
 * own copies of what it needs, so it doesn't depend on the definition it was made from.
 * BuildMember then assembles a member and points it at the scene's one BodyModels set, which
 * SceneBodyModels makes from the character, skin and weapon slot templates and remembers between
 * calls.
 */
#include "content/CatalogueTemplates.h"
#include "content/SceneParts.h"

#include <fmt/format.h>

#include <algorithm>

#include "combat/Collectable.h"
#include "combat/CombatLayers.h"
#include "combat/EnemyBase.h"
#include "combat/EnemyTriggers.h"
#include "combat/Projectile.h"
#include "combat/WeaponSO.h"
#include "combat/WeaponSlot.h"
#include "content/Catalogue.h"
#include "crowd/StickMan.h"
#include "evolution/BodyModels.h"
#include "evolution/CharacterBody.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "platform/Animation.h"
#include "platform/AppStatic.h"
#include "platform/Engine.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/UI.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Matches the exact lower-case name. An empty or unlisted shape becomes a cube, so a model name is
// accepted here too and lives on only in the mesh name built beside it.
engine::PrimitiveType Primitive(const std::string& shape) {
    if (shape == "sphere") return engine::PrimitiveType::Sphere;
    if (shape == "capsule") return engine::PrimitiveType::Capsule;
    if (shape == "cylinder") return engine::PrimitiveType::Cylinder;
    return engine::PrimitiveType::Cube;
}

// A figure's look: the window draws a person whose head-gear and clothing the mesh name gives, in the
// body colour (material 0) with its accent (material 1).
struct Dressing {
    std::string meshName;
    std::vector<std::shared_ptr<engine::Material>> materials;
};

// `kind` is "figure" (a whole person) or "worn" (parts on the shared stick-man). A template works its
// dressing out once and its copies share the materials (a copy tinted later makes its own first).
Dressing Dress(const char* kind, const LookDef& look, const std::string& materialName) {
    // The mesh name is three fields joined by colons, with empty ones filled in: a figure with
    // headgear "horns" and no clothing gives "figure:horns:plain". The order of the two materials
    // matters, because the mesh uses them by index.
    return {fmt::format("{}:{}:{}", kind, look.headgear.empty() ? "none" : look.headgear,
                        look.clothing.empty() ? "plain" : look.clothing),
            {engine::Material::Create(materialName, look.colour),
             engine::Material::Create(materialName + "Accent", look.accent)}};
}

// The centre sits at half the height, so the figure stands on its object's origin rather than
// being sunk to the waist. Depth follows from width: 0.8 wide gives 0.56 deep.
void DressFigure(engine::SkinnedMeshRenderer& mesh, const Dressing& dressing, float height, float width) {
    mesh.mesh.size = {width, height, width * 0.7f};
    mesh.mesh.center = {0, height / 2, 0};
    mesh.mesh.meshName = dressing.meshName;
    mesh.SetSharedMaterials(dressing.materials);
}

// For builders that hold a LookDef and no ready Dressing; the dressing is worked out on each call
// instead of being kept.
void DressFigure(engine::SkinnedMeshRenderer& mesh, const LookDef& look, float height, float width,
                 const std::string& materialName) {
    DressFigure(mesh, Dress("figure", look, materialName), height, width);
}

// Leaves playOnAwake alone, unlike EffectTemplate, and returns the system so that the caller can
// keep its address and start it when needed.
engine::ParticleSystem& BurstOn(GameObject& go, Color colour, float size) {
    auto& ps = go.AddComponent<engine::ParticleSystem>();
    ps.main().startColor = colour;
    ps.main().startSize = size;
    ps.main().startLifetime = 0.6f;
    ps.main().duration = 0.3f;
    return ps;
}

// Being a child, the burst follows its parent; `at` is in the parent's space.
engine::ParticleSystem& Burst(GameObject& parent, const char* name, Color colour, float size, Vector3 at) {
    return BurstOn(Child(name, parent, at), colour, size);
}

// The same as a child Burst, made when wanted.
engine::TemplateRef BurstTemplate(const char* name, Color colour, float size, Vector3 at) {
    // The values are captured by copy because the builder runs after this function's arguments are
    // gone. It sets the position itself, as no Child call places the object here.
    return engine::MakeTemplate(name, [colour, size, at](GameObject& go) {
        go.transform().localPosition = at;
        BurstOn(go, colour, size);
    });
}

// A hit effect: a one-shot burst in the colour its name suggests.
engine::TemplateRef EffectTemplate(const std::string& name) {
    // These stay for a name that matches none of the words below.
    Color colour{1.0f, 0.8f, 0.3f, 1};
    float size = 0.5f;
    // The first match wins and case counts: a name holding both "Explosion" and "Splash" gets the
    // orange, larger burst.
    if (name.find("Explosion") != std::string::npos) {
        colour = {1.0f, 0.45f, 0.1f, 1};
        size = 1.4f;
    } else if (name.find("Splash") != std::string::npos) {
        // Only the colour changes; a splash keeps the size of 0.5.
        colour = {0.3f, 0.6f, 1.0f, 1};
    } else if (name.find("Thunder") != std::string::npos) {
        colour = {0.6f, 0.8f, 1.0f, 1};
        size = 1.0f;
    }
    return engine::MakeTemplate(name, [colour, size](GameObject& go) {
        // The object is scaled as well as the particles, by twice the size: an explosion of 1.4 is
        // scaled to 2.8, a splash of 0.5 stays at 1.
        go.transform().localScale = {size * 2, size * 2, size * 2};
        auto& ps = go.AddComponent<engine::ParticleSystem>();
        ps.main().startColor = colour;
        ps.main().startSize = size;
        ps.main().startLifetime = 0.5f;
        ps.main().duration = 0.3f;
        // Nothing here keeps a pointer to the system to start it, so it has to start by itself.
        ps.main().playOnAwake = true;
    });
}

// Takes the concrete class because the hit member is set on that class, then returns it as the
// base so that the adders can share one signature.
template <typename P>
Projectile& WithHit(P& p, const engine::TemplateRef& hit) {
    p.hit = hit;
    return p;
}

// How a kind of shot puts its projectile on a copy, chosen once per template: a volley makes copies by
// the hundred.
using AddShot = Projectile& (*)(GameObject&, const ProjectileDef&, const engine::TemplateRef&);

// For kinds that need nothing beyond the common settings. The unused parameters are there so that
// it fits AddShot.
template <typename P>
Projectile& Plain(GameObject& go, const ProjectileDef&, const engine::TemplateRef&) {
    return go.AddComponent<P>();
}

// For kinds that show an effect on impact. `hit` is an empty reference when the definition names
// no effect.
template <typename P>
Projectile& Hitting(GameObject& go, const ProjectileDef&, const engine::TemplateRef& hit) {
    return WithHit(go.AddComponent<P>(), hit);
}

// Sets explosionSize on the concrete class, so one body serves both rocket classes.
template <typename P>
Projectile& Rocket(GameObject& go, const ProjectileDef& def, const engine::TemplateRef& hit) {
    P& p = go.AddComponent<P>();
    p.hit = hit;
    p.explosionSize = def.explosionSize;
    return p;
}

// The definition's speed goes in twice: here as the speed of the shotgun's bullets, and afterwards
// in ProjectileTemplate as bulletSpeed like every other shot.
Projectile& Shotgun(GameObject& go, const ProjectileDef& def, const engine::TemplateRef&) {
    auto& p = go.AddComponent<ShotgunProjectile>();
    p.shotgunBulletSpeed = def.speed;
    return p;
}

// Compares strings once per template and returns a plain function pointer, so making a copy costs
// no lookup. An unlisted kind gets the base Projectile. A new kind with its own layer, collider or
// materials also needs handling in ProjectileTemplate, which tests the same names.
AddShot AdderFor(const std::string& k) {
    if (k == "SpearProjectile") return Plain<SpearProjectile>;
    if (k == "AxeProjectile") return Plain<AxeProjectile>;
    if (k == "ShurikenProjectile") return Plain<ShurikenProjectile>;
    if (k == "SawProjectile") return Plain<SawProjectile>;
    if (k == "SwordProjectile") return Plain<SwordProjectile>;
    if (k == "GrenadeProjectile") return Hitting<GrenadeProjectile>;
    if (k == "FireballProjectile") return Hitting<FireballProjectile>;
    if (k == "WaterballProjectile") return Hitting<WaterballProjectile>;
    if (k == "LaserProjectile") return Plain<LaserProjectile>;
    if (k == "ThorHammerProjectile") return Hitting<ThorHammerProjectile>;
    if (k == "ShotgunProjectile") return Shotgun;
    if (k == "RocketProjectile") return Rocket<RocketProjectile>;
    if (k == "UpgradedRocketProjectile") return Rocket<UpgradedRocketProjectile>;
    if (k == "EnemyBullet") return Plain<EnemyBullet>;
    return Plain<Projectile>;
}

// A template works out its shot once (kind, layer, mesh, materials) and its copies share the
// materials (a copy tinted later makes its own first).
engine::TemplateRef ProjectileTemplate(const ProjectileDef& def, const engine::TemplateRef& hit) {
    const AddShot add = AdderFor(def.kind);
    // Enemy bullets get a layer of their own, which keeps them apart from the crowd's shots in
    // collision filtering.
    const int layer = def.kind == "EnemyBullet" ? kEnemyBulletLayer : kShotLayer;
    const bool rocket = def.kind == "RocketProjectile" || def.kind == "UpgradedRocketProjectile";
    const engine::PrimitiveType primitive = Primitive(def.look.shape);
    // The mesh name keeps the shape as written even when Primitive fell back to a cube; an empty
    // shape gives "shot:cube".
    const std::string meshName = "shot:" + (def.look.shape.empty() ? std::string("cube") : def.look.shape);
    const std::vector<std::shared_ptr<engine::Material>> materials{
        engine::Material::Create(def.name, def.look.colour),
        engine::Material::Create(def.name + "Accent", def.look.accent)};
    // A waterball takes one of these at random when it starts.
    std::vector<std::shared_ptr<engine::Material>> waterball;
    // Stays empty for every other kind, and the builder below uses that emptiness as its test.
    if (def.kind == "WaterballProjectile")
        for (Color c : {Color{0.3f, 0.6f, 1, 1}, Color{0.4f, 0.9f, 1, 1}, Color{0.8f, 0.5f, 1, 1}})
            waterball.push_back(engine::Material::Create("Waterball", c));
    // Captures everything by copy, the definition included, so the template stays valid after
    // `def` and `hit` are gone.
    return engine::MakeTemplate(def.name, [=](GameObject& go) {
        go.layer = layer;
        // The rocket's box grows into its blast; every other shot meets things with a small ball.
        if (rocket) {
            auto& box = go.AddComponent<engine::BoxCollider>();
            box.isTrigger = true;
            box.size = {0.6f, 0.6f, 0.6f};
        } else {
            auto& ball = go.AddComponent<engine::SphereCollider>();
            ball.isTrigger = true;
            // Half the longest side plus a margin of 0.15, so thin shots still touch things: the
            // default size of 0.2 gives a radius of 0.25.
            ball.radius = std::max({def.look.size.x, def.look.size.y, def.look.size.z}) * 0.5f + 0.15f;
        }
        Projectile& p = add(go, def, hit);
        // The cast holds because the list is filled only for "WaterballProjectile", and AdderFor
        // adds exactly that class for that name. Changing one of the two tests without the other
        // would break it.
        if (!waterball.empty()) static_cast<WaterballProjectile&>(p).materials = waterball;
        // Speed and lifetime are set here for all kinds, after the adder, so an adder that set
        // these two fields itself would be overridden.
        p.bulletSpeed = def.speed;
        p.time = def.lifetime;
        auto& mesh = go.AddComponent<engine::MeshRenderer>();
        mesh.mesh.primitive = primitive;
        mesh.mesh.size = def.look.size;
        mesh.mesh.meshName = meshName;
        mesh.SetSharedMaterials(materials);
    });
}

// Built on the first call and then shared by all enemies, so a change to the controller would
// reach each of them.
std::shared_ptr<const engine::AnimatorController> EnemyAnimations() {
    static const std::shared_ptr<const engine::AnimatorController> controller = [] {
        auto c = std::make_shared<engine::AnimatorController>("Enemy");
        using T = engine::AnimatorParameterType;
        c->AddParameter("TakeHit", T::Trigger).AddParameter("Run", T::Trigger);
        c->AddParameter("Dead", T::Bool).AddParameter("Idle", T::Bool);
        c->AddState({"Idle", 1.2f, true, 1.0f, {}, {}, {}});
        c->AddState({"Run", 0.6f, true, 1.0f, {}, {}, {}});
        c->AddState({"TakeHit", 0.25f, false, 1.0f, {}, {}, {}});
        c->AddState({"Dead", 1.0f, false, 1.0f, {}, {}, {}});
        using M = engine::AnimatorCondition::Mode;
        // No transition leaves Dead, so an enemy that has entered it stays there.
        c->AddTransition({"", "Dead", {{"Dead", M::If, 0}}, false, 1});
        c->AddTransition({"Idle", "Run", {{"Run", M::If, 0}}, false, 1});
        // TakeHit is entered from Idle only; there is no such transition from Run, so a running
        // enemy doesn't break its stride when hit.
        c->AddTransition({"Idle", "TakeHit", {{"TakeHit", M::If, 0}}, false, 1});
        // The one transition without a condition: the flinch leads back to Idle without anyone
        // setting a parameter.
        c->AddTransition({"TakeHit", "Idle", {}, true, 1});
        c->AddTransition({"Run", "Idle", {{"Idle", M::If, 0}}, false, 1});
        return c;
    }();
    return controller;
}

template <typename E>
E& AddEnemy(GameObject& go) {
    return go.AddComponent<E>();
}

// Any unlisted kind becomes a BasicEnemy. The result is the base class, so EnemyTemplate uses
// dynamic_cast to find the extra fields of special kinds.
EnemyBase& AddEnemyOfKind(GameObject& go, const std::string& kind) {
    if (kind == "ArmoredEnemy") return AddEnemy<ArmoredEnemy>(go);
    if (kind == "BigEnemy") return AddEnemy<BigEnemy>(go);
    if (kind == "MummyEnemy") return AddEnemy<MummyEnemy>(go);
    if (kind == "ShootingEnemy") return AddEnemy<ShootingEnemy>(go);
    if (kind == "EnemyNinja") return AddEnemy<EnemyNinja>(go);
    if (kind == "LevelEndEnemy") return AddEnemy<LevelEndEnemy>(go);
    return AddEnemy<BasicEnemy>(go);
}

// A volume across the road `ahead` units in front of the enemy (toward the oncoming crowd).
GameObject& WakeVolume(const char* name, GameObject& enemy, float ahead) {
    // A child of the enemy, so the volume moves and turns with it. The box is wide and thin: 20
    // units to each side and 1 deep, so with `ahead` at 28 it is met between 27.5 and 28.5 units
    // in front.
    GameObject& go = Child(name, enemy, {0, 1, ahead});
    go.layer = kEnemyWakeLayer;
    auto& box = go.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {40, 3, 1};
    return go;
}

engine::TemplateRef EnemyTemplate(const Catalogue& cat, const EnemyDef& def) {
    // Copied now, not looked up later, so the damage number template must already be in the
    // catalogue when this is called.
    engine::TemplateRef number = cat.damageNumberTemplate;
    engine::TemplateRef bullet;
    // A name without a projectile template leaves the bullet empty and raises no error here. The
    // projectile templates must be complete by this point.
    if (!def.bullet.empty()) {
        const auto found = cat.projectileTemplates.find(def.bullet);
        if (found != cat.projectileTemplates.end()) bullet = found->second;
    }
    // Enemies face the oncoming crowd: the level turns each one to look back down the road.
    return engine::MakeTemplate(def.name, [def, number, bullet](GameObject& go) {
        go.tag = "Enemy";
        auto& hitBox = go.AddComponent<engine::BoxCollider>();
        hitBox.isTrigger = true;
        // Wider than the figure: a shot that grazes it counts, as a player reads it.
        hitBox.size = {std::max(def.width * 1.8f, 1.4f), def.height, def.width};
        hitBox.center = {0, def.height / 2, 0};
        go.AddComponent<engine::Animator>().runtimeAnimatorController = EnemyAnimations();
        auto& mesh = go.AddComponent<engine::SkinnedMeshRenderer>();
        DressFigure(mesh, def.look, def.height, def.width, def.name);
        auto& agent = go.AddComponent<engine::NavMeshAgent>();

        // The pointers stored below refer to components and children of this same copy, so each
        // enemy works on its own parts and none outlives the others' owner.
        EnemyBase& enemy = AddEnemyOfKind(go, def.kind);
        enemy.enemyType = def.type;
        // Current and maximum start equal, so the enemy begins at full health.
        enemy.hitPoints = enemy.hitPointsMax = def.hitPoints;
        enemy.isRunning = def.isRunning;
        enemy.runSpeed = def.runSpeed;
        enemy.navMeshSpeed = def.navMeshSpeed;
        enemy.renderer = &mesh;
        enemy.agent = &agent;
        enemy.enemyCollider = &hitBox;
        enemy.damageHitText = number;
        // Set 0.4 above the head: an enemy 1.9 tall shows its numbers from 2.3. The health bar
        // sits slightly lower, at 0.35 above.
        enemy.damageHitTextSpawnPoint = &Child("DamageTextPoint", go, {0, def.height + 0.4f, 0}).transform();
        enemy.hitParticle = &Burst(go, "HitParticle", {0.9f, 0.9f, 0.9f, 1}, 0.6f, {0, def.height * 0.6f, 0});
        enemy.MoneyParticleSystem = &Burst(go, "MoneyParticle", {1.0f, 0.82f, 0.2f, 1}, 0.5f, {0, def.height, 0});

        // Tests the class and not the kind's name, so any enemy class derived from
        // EnemiesWithHealthBar gets a bar without a change here.
        if (auto* barred = dynamic_cast<EnemiesWithHealthBar*>(&enemy)) {
            GameObject& canvasGo = Child("HealthCanvas", go, {0, def.height + 0.35f, 0});
            canvasGo.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
            engine::RectTransform::Of(canvasGo).SetSizeDelta({1.2f, 0.18f});
            GameObject& back = Child("HealthBack", canvasGo);
            engine::RectTransform::Of(back).SetSizeDelta({1.2f, 0.18f});
            auto& backImage = back.AddComponent<engine::Image>();
            backImage.color = {0.1f, 0.1f, 0.1f, 0.8f};
            backImage.raycastTarget = false;
            GameObject& fillGo = Child("HealthFill", canvasGo);
            // Slightly smaller than the back, which leaves a dark rim of 0.03 at each end and
            // 0.025 above and below.
            engine::RectTransform::Of(fillGo).SetSizeDelta({1.14f, 0.13f});
            auto& fill = fillGo.AddComponent<engine::Image>();
            fill.color = {0.9f, 0.15f, 0.15f, 1};
            // A filled image can be shown in part, so the bar can shorten with health without
            // being resized.
            fill.type = engine::ImageType::Filled;
            fill.fillMethod = engine::FillMethod::Horizontal;
            fill.raycastTarget = false;
            barred->healthCanvas = &canvasGo;
            barred->healthBarFill = &fill;
        }
        if (def.kind == "ArmoredEnemy") {
            auto& armour = go.AddComponent<EnemyArmorMaterial>();
            armour.setColor = true;
            armour.renderer = {&mesh, &mesh};
            armour.newColor = def.look.accent;
        }
        // Also decides who carries a gun: the bullet, the muzzle point and the held rifle all
        // depend on the class, whatever the definition's bullet says.
        if (auto* shooter = dynamic_cast<ShootingEnemy*>(&enemy)) {
            shooter->enemyBullet = bullet;
            // At 62% of the height, a little to the side and 0.6 in front; for a height of 1.9
            // that is about 1.18 up.
            shooter->shootPoint = &Child("ShootPoint", go, {0.25f, def.height * 0.62f, 0.6f}).transform();
            // The gun in its hand, drawn with the figure.
            GameObject& slots = Child("WeaponSlots", go);
            auto& gun = Child("Gun", slots).AddComponent<engine::MeshRenderer>();
            gun.mesh.size = {0.12f, 0.16f, 0.6f};
            gun.mesh.meshName = "held:rifle";
            gun.SetSharedMaterial(engine::Material::Create("EnemyGun", {0.15f, 0.15f, 0.17f, 1}));
        }

        // Made for every enemy, whatever the distance, while the volumes below are made only for a
        // distance above 0. The two are linked both ways: the range knows the hit box, and the
        // enemy knows its range.
        GameObject& range = WakeVolume("EnemyRange", go, def.rangeAt);
        range.AddComponent<EnemyRange>().enemyCollider = &hitBox;
        enemy.enemyRange = range.GetComponent<EnemyRange>();
        if (def.runAt > 0) WakeVolume("EnemyRun", go, def.runAt).AddComponent<EnemyRun>().enemy = &enemy;
        // Needs both a distance and a ShootingEnemy; for another class shootAt has no effect.
        if (def.shootAt > 0)
            if (auto* shooter = dynamic_cast<ShootingEnemy*>(&enemy))
                WakeVolume("EnemyShoot", go, def.shootAt).AddComponent<EnemyShoot>().enemy = shooter;
        // Likewise only for an EnemyNinja, which also brings its own walkable ground of 60 by 60
        // units.
        if (def.chaseAt > 0)
            if (auto* ninja = dynamic_cast<EnemyNinja*>(&enemy)) {
                WakeVolume("EnemyChase", go, def.chaseAt).AddComponent<EnemyChase>().ninja = ninja;
                // The ground it may chase over: the road around it.
                auto& ground = go.AddComponent<engine::WalkableArea>();
                ground.size = {60, 60};
            }
    });
}

// The canvas and its label have the same size, so the text has the full area. Sizes are in world
// units because the canvas stands in the scene.
engine::TemplateRef DamageNumberTemplate() {
    return engine::MakeTemplate("DamageNumber", [](GameObject& go) {
        go.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
        engine::RectTransform::Of(go).SetSizeDelta({3, 1.2f});
        GameObject& label = Child("Number", go);
        engine::RectTransform::Of(label).SetSizeDelta({3, 1.2f});
        auto& text = label.AddComponent<engine::Text>();
        text.fontSize = 1.1f;
        text.color = {1.0f, 0.95f, 0.3f, 1};
        text.raycastTarget = false;
    });
}

engine::TemplateRef AllyTemplate() {
    return engine::MakeTemplate("Ally", [](GameObject& go) {
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.8f, 1.8f, 0.8f};
        // Half of the box's height of 1.8, which puts its bottom at the ally's feet. The box is
        // wider than the figure's 0.55, so passing close by is enough to touch it.
        box.center = {0, 0.9f, 0};
        go.AddComponent<CollectibleEnemy>();
        auto& mesh = go.AddComponent<engine::SkinnedMeshRenderer>();
        LookDef look;
        look.colour = {0.75f, 0.75f, 0.78f, 1};
        look.accent = {0.2f, 0.55f, 0.95f, 1};
        look.headgear = "cap";
        look.clothing = "plain";
        DressFigure(mesh, look, 1.7f, 0.55f, "Ally");
        auto& anim = go.AddComponent<engine::Animator>();
        anim.SetBool("Dance", true);  // waves the crowd over
    });
}

// Shared by the member's own mesh and the worn parts, so that the two line up. A complete figure
// takes only the width from it and brings its own height.
constexpr Vector3 kBodySize{0.55f, 1.8f, 0.4f};

// A complete figure with its own animator, in place of the shared stick-man: a mesh body or a skin.
GameObject& Figure(GameObject& model, const Dressing& dressing, float height) {
    model.AddComponent<engine::Animator>().runtimeAnimatorController = BodyAnimations();
    DressFigure(model.AddComponent<engine::SkinnedMeshRenderer>(), dressing, height, kBodySize.x);
    model.AddComponent<ThrowFromParent>();  // its body is set by the body that shows it
    return model;
}

// The parts an ordinary body wears on the shared stick-man, which keeps its own pose and animator.
GameObject& Parts(GameObject& model, const Dressing& dressing) {
    auto& worn = model.AddComponent<engine::MeshRenderer>();
    worn.mesh.size = kBodySize;
    worn.mesh.center = {0, kBodySize.y / 2, 0};
    worn.mesh.meshName = dressing.meshName;
    worn.SetSharedMaterials(dressing.materials);
    return model;
}

// The asset is captured as a shared pointer, so all copies of the model refer to the same
// CharacterSO that the catalogue lists. The definition's height matters only for a mesh body.
engine::TemplateRef CharacterModelTemplate(const CharacterDef& def, const std::shared_ptr<CharacterSO>& so) {
    const Dressing dressing = Dress(def.isMeshBody ? "figure" : "worn", def.look, def.name);
    return engine::MakeTemplate(def.name, [def, so, dressing](GameObject& model) {
        // Starts inactive, since the shared set holds a model of every character at once and none
        // of those should show.
        model.SetActive(false);
        if (def.isMeshBody)
            Figure(model, dressing, def.height);
        else
            Parts(model, dressing);
        model.AddComponent<Character>().characterSO = so;
    });
}

// The weapon in a body's hand; straight shots leave from it.
engine::TemplateRef WeaponSlotTemplate(const WeaponDef& w) {
    // Worked out once; every copy in a hand shares the materials.
    const Dressing dressing{
        "held:" + (w.look.shape.empty() ? std::string("stick") : w.look.shape),
        {engine::Material::Create(w.name, w.look.colour), engine::Material::Create(w.name + "Accent", w.look.accent)}};
    // The type goes on both the WeaponSlot and the Weapon; the shared set later files the slot
    // under that type, so the two must agree.
    return engine::MakeTemplate(w.name, [w, dressing](GameObject& slotGo) {
        slotGo.SetActive(false);
        slotGo.transform().localPosition = {0.3f, 1.15f, 0.35f};
        auto& slot = slotGo.AddComponent<WeaponSlot>();
        slot.type = w.type;
        // The slot is its own shoot point: a shot leaves from the position in the hand set above.
        slot.shootPoint = &slotGo.transform();
        slotGo.AddComponent<Weapon>().type = w.type;
        auto& model = slotGo.AddComponent<engine::MeshRenderer>();
        model.mesh.size = w.look.size;
        model.mesh.meshName = dressing.meshName;
        model.SetSharedMaterials(dressing.materials);
    });
}

// A skin is always a complete figure, 1.8 tall, even when its character is made of worn parts.
engine::TemplateRef SkinModelTemplate(const SkinDef& def, const std::shared_ptr<SkinSO>& so) {
    const Dressing dressing = Dress("figure", def.look, def.name);
    return engine::MakeTemplate(def.name, [dressing, so](GameObject& model) {
        model.SetActive(false);
        Figure(model, dressing, 1.8f);
        model.AddComponent<Skin>().skinSO = so;  // its Character is the set's (BodyModels::Take)
    });
}

// The scene's shared set of the crowd's models, made with its first member: the model of every
// character and every skin and the slot of every weapon, hidden.
BodyModels& SceneBodyModels(const Catalogue& cat, const GameObject& member) {
    struct Made {
        const Catalogue* catalogue = nullptr;
        engine::Ref<BodyModels> models;
    };
    // Remembers the last set built, along with the catalogue it came from.
    static engine::AppStatic<Made> made;
    Made& m = made.get();
    BodyModels* live = m.models.get();
    // The set is reused only if it still exists, isn't about to be destroyed, came from this same
    // catalogue object and lives in the member's scene. If one of these fails, as after a scene
    // change, a new set is built and takes its place. Without the pending check, a member could be
    // tied to models that vanish shortly afterwards.
    if (live && m.catalogue == &cat && !live->gameObject().IsPendingDestroy() &&
        live->gameObject().sceneHandle() == member.sceneHandle())
        return *live;

    GameObject& holder = member.engine().CreateGameObject("BodyModels");
    BodyModels& models = holder.AddComponent<BodyModels>();
    std::map<std::string, Character*> byName;
    // Definitions and templates are paired by index, so both lists must be in the same order; the
    // loop ends at the shorter one. The models go under the holder and so share its lifetime.
    for (std::size_t i = 0; i < cat.characterDefs.size() && i < cat.characterModels.size(); ++i) {
        GameObject& model = engine::Instantiate(cat.characterModels[i], &holder.transform());
        model.name = cat.characterDefs[i].name;
        // Kept for the skins below, which name their character. If two characters had the same
        // name, the later one would be found.
        byName[model.name] = model.GetComponent<Character>();
        models.bodyTypes.emplace_back(&model);
    }
    // Has to follow the characters, as each skin is linked to the Character of a model already
    // made. A skin whose character isn't found is still listed, with that link left unset.
    for (std::size_t i = 0; i < cat.skinDefs.size() && i < cat.skinModels.size(); ++i) {
        GameObject& model = engine::Instantiate(cat.skinModels[i], &holder.transform());
        model.name = cat.skinDefs[i].name;
        const auto owner = byName.find(cat.skinDefs[i].character);
        if (owner != byName.end()) model.GetComponent<Skin>()->character = owner->second;
        models.skins.emplace_back(&model);
    }
    GameObject& slots = Child("WeaponSlots", holder);
    for (std::size_t i = 0; i < cat.weaponDefs.size() && i < cat.weaponSlotModels.size(); ++i) {
        GameObject& slot = engine::Instantiate(cat.weaponSlotModels[i], &slots.transform());
        slot.name = cat.weaponDefs[i].name;
        // Filed by weapon type, and emplace keeps the first entry: a second weapon of the same
        // type still gets its object but isn't entered in the map.
        if (auto* s = slot.GetComponent<WeaponSlot>()) models.weaponSlots.emplace(s->type, s);
    }
    models.weaponSlotsParent = &slots;
    // Stored last, once the set is complete. The catalogue is remembered by address without being
    // owned.
    m = Made{&cat, &models};
    return models;
}

}  // namespace

// One controller, built on the first call, for both the members and the complete figures.
std::shared_ptr<const engine::AnimatorController> BodyAnimations() {
    static const std::shared_ptr<const engine::AnimatorController> controller = [] {
        auto c = std::make_shared<engine::AnimatorController>("CrowdBody");
        using T = engine::AnimatorParameterType;
        c->AddParameter("Run", T::Bool).AddParameter("Shoot", T::Bool).AddParameter("Throw", T::Bool);
        c->AddParameter("ThrowSpeed", T::Float).AddParameter("LevelEnd", T::Trigger).AddParameter("Dead", T::Bool);
        engine::AnimatorState idle{"Idle", 1.2f, true, 1.0f, {}, {}, {}};
        engine::AnimatorState run{"Run", 0.62f, true, 1.0f, {}, {}, {}};
        // One throw a cycle, released just past the top of the swing.
        engine::AnimatorState throwing{"Throw", 1.0f, true, 1.0f, {}, "ThrowSpeed", {}};
        // The event finds ThrowFromParent on the animated object and does nothing if there is
        // none. On a member that component is tied to its own body; on a figure the body showing
        // it sets the link.
        throwing.events.push_back({0.55f, "Throw", [](GameObject& go) {
                                       if (auto* t = go.GetComponent<ThrowFromParent>()) t->Throw();
                                   }});
        engine::AnimatorState shoot{"Shoot", 0.62f, true, 1.0f, {}, {}, {}};
        engine::AnimatorState levelEnd{"LevelEnd", 0.4f, false, 1.0f, {}, {}, {}};
        engine::AnimatorState dead{"Dead", 1.0f, false, 1.0f, {}, {}, {}};
        for (auto* s : {&idle, &run, &throwing, &shoot, &levelEnd, &dead}) c->AddState(*s);
        using M = engine::AnimatorCondition::Mode;
        // No transition leads out of Dead, and none leads back to Idle.
        c->AddTransition({"", "Dead", {{"Dead", M::If, 0}}, false, 1});
        c->AddTransition({"", "LevelEnd", {{"LevelEnd", M::If, 0}}, false, 1});
        // Throwing needs Run as well as Throw, so a crowd that hasn't started stays idle even with
        // its weapon ready. The comparison goes through std::string because comparing two char
        // pointers would compare addresses, not text.
        for (const char* from : {"Idle", "Run", "Shoot", "LevelEnd"})
            c->AddTransition(
                {from, "Throw", {{"Throw", M::If, 0}, {"Run", M::If, 0}}, std::string(from) == "LevelEnd", 1});
        // Mirrors the loop above. Shoot and Throw each lead to the other, so a change of weapon on
        // the run switches the pose without passing through Run.
        for (const char* from : {"Idle", "Run", "Throw", "LevelEnd"})
            c->AddTransition(
                {from, "Shoot", {{"Shoot", M::If, 0}, {"Run", M::If, 0}}, std::string(from) == "LevelEnd", 1});
        // Serves a body with neither Throw nor Shoot set; both of the earlier transitions out of
        // Idle require Run too.
        c->AddTransition({"Idle", "Run", {{"Run", M::If, 0}}, false, 1});
        return c;
    }();
    return controller;
}

// Expects a catalogue that BuildCatalogueAssets has filled, since the shared set is made from its
// templates. Components are added first and wired to each other by pointer, all within this one
// object, so they share its lifetime.
void BuildMember(const Catalogue& cat, GameObject& go) {
    go.tag = "Character";
    go.layer = kMemberLayer;
    auto& man = go.AddComponent<StickMan>();
    auto& body = go.AddComponent<CharacterBody>();
    auto& anim = go.AddComponent<engine::Animator>();
    anim.runtimeAnimatorController = BodyAnimations();
    auto& mesh = go.AddComponent<engine::SkinnedMeshRenderer>();
    mesh.mesh.size = kBodySize;
    mesh.mesh.center = {0, kBodySize.y / 2, 0};
    // One for the whole crowd: a member tinted as it dies makes its own copy first.
    static const std::shared_ptr<engine::Material> colour =
        engine::Material::Create("CrowdMember", {0.16f, 0.55f, 0.95f, 1});
    mesh.SetSharedMaterial(colour);
    body.anim = &anim;
    body.renderer = &mesh;
    man.rb = &go.AddComponent<engine::Rigidbody>();
    auto& capsule = go.AddComponent<engine::CapsuleCollider>();
    capsule.radius = 0.3f;
    // Height 1.8 with the centre at 0.9 puts the capsule's bottom at the member's origin, matching
    // the mesh.
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    body.shootPoint = &Child("ShootPoint", go, {0.25f, 1.2f, 0.45f}).transform();
    body.levelUpParticle = &Burst(go, "LevelUpParticle", {0.4f, 0.9f, 1.0f, 1}, 0.4f, {0, 1, 0});
    // A single template for all members. The level-up burst is carried by each member, but this
    // one is only made when a member dies.
    static const engine::TemplateRef dieBurst = BurstTemplate("DieParticle", {0.8f, 0.1f, 0.1f, 1}, 0.4f, {0, 1, 0});
    body.dieParticleTemplate = dieBurst;
    // An ordinary body throws with the shared animator, whose release event lands here.
    go.AddComponent<ThrowFromParent>().CharacterBody = &body;

    // The weapon in the hand: a copy of the slot of the weapon held, taken from the shared set.
    body.weaponSlotsParent = &Child("WeaponSlots", go);

    // The models of every age and skin and the weapon slots are the scene's one shared set; the body
    // shows a copy of one model and one slot.
    body.models = &SceneBodyModels(cat, go);  // its lists are the body's (not copied into each member)
}

// Needs the weapon assets, so call it after BuildCatalogueAssets. The asset is looked up once and
// shared by all copies, while the look is copied so that the builder doesn't depend on `weapon`.
engine::TemplateRef WeaponPickUpTemplate(const Catalogue& cat, const WeaponDef& weapon) {
    const auto asset = cat.WeaponAsset(weapon.name);
    const LookDef look = weapon.look;
    return engine::MakeTemplate("WeaponPickUp" + weapon.name, [asset, look](GameObject& go) {
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {1.6f, 2.0f, 1.6f};
        box.center = {0, 1.0f, 0};
        // Raised by 0.03 because half of its thickness of 0.05 reaches downward: its underside
        // ends up 0.005 above the ground instead of flickering within it.
        auto& ring = Child("Ring", go, {0, 0.03f, 0}).AddComponent<engine::MeshRenderer>();
        ring.mesh.primitive = engine::PrimitiveType::Cylinder;
        ring.mesh.size = {1.5f, 0.05f, 1.5f};
        ring.SetSharedMaterial(engine::Material::Create("PickUpRing", {1.0f, 0.85f, 0.25f, 1}));
        // The weapon itself floats, bobbing and turning, three times its size in the hand.
        GameObject& floating = Child("Weapon", go, {0, 1.1f, 0});
        floating.transform().SetLocalEulerAngles({0, 0, 35});
        auto& model = floating.AddComponent<engine::MeshRenderer>();
        // Each side is multiplied by 2.2, so the default 0.2 becomes 0.44.
        model.mesh.size = look.size * 2.2f;
        model.mesh.primitive = Primitive(look.shape);
        // Uses the "shot:" mesh names, as the projectiles do, and not the "held:" names of the
        // weapon slots.
        model.mesh.meshName = "shot:" + (look.shape.empty() ? std::string("cube") : look.shape);
        model.SetSharedMaterials(
            {engine::Material::Create("PickUp", look.colour), engine::Material::Create("PickUpAccent", look.accent)});
        // A column of sparks says "take me" from far down the road.
        GameObject& glow = Child("Glow", go, {0, 1.0f, 0});
        glow.transform().localScale = {1.2f, 2.0f, 1.2f};
        auto& sparks = glow.AddComponent<engine::ParticleSystem>();
        sparks.main().loop = true;
        sparks.main().playOnAwake = true;
        sparks.main().startColor = {1.0f, 0.9f, 0.35f, 1};
        sparks.main().startSize = 0.25f;
        sparks.main().startLifetime = 1.0f;
        // The whole pick-up bobs and turns; it hears the members that touch its volume.
        auto& pickUp = go.AddComponent<WeaponCollectable>();
        // Points at the same WeaponSO the catalogue lists, not at a copy of its values.
        pickUp.weaponSo = asset;
        pickUp.moveYAmount = 0.35f;
        pickUp.moveYDuration = 0.7f;
        pickUp.rotateDuration = 2.5f;
    });
}

// Run it once on a catalogue whose built lists are still empty: it appends to them, so a second
// run would double the entries and break the pairing by index with the definitions.
void BuildCatalogueAssets(Catalogue& cat) {
    std::map<std::string, engine::TemplateRef> effects;
    for (const ProjectileDef& p : cat.projectiles) {
        engine::TemplateRef hit;
        if (!p.hit.empty()) {
            // Projectiles naming the same effect share one template, made for the first of them.
            // The reference into the map lets the new template be stored without a second lookup.
            auto& e = effects[p.hit];
            if (!e) e = EffectTemplate(p.hit);
            hit = e;
        }
        cat.projectileTemplates[p.name] = ProjectileTemplate(p, hit);
    }
    for (const WeaponDef& w : cat.weaponDefs) {
        auto so = std::make_shared<WeaponSO>();
        so->name = w.name;
        so->displayName = w.displayName;
        so->description = w.description;
        so->type = w.type;
        // Throws std::out_of_range if the weapon names a projectile that isn't there, which is why
        // the projectiles are built first.
        so->projectile = cat.projectileTemplates.at(w.projectile);
        so->shootingType = w.shootingType;
        so->waitTime = w.waitTime;
        so->animationSpeed = w.animationSpeed;
        so->extraDamage = w.extraDamage;
        so->soundType = w.sound;
        so->characterType = w.character;
        cat.weapons.push_back(std::move(so));
        // Pushed once per definition, so weaponDefs, weapons and weaponSlotModels keep matching
        // indexes; SceneBodyModels relies on that.
        cat.weaponSlotModels.push_back(WeaponSlotTemplate(w));
    }
    for (const CharacterDef& c : cat.characterDefs) {
        auto so = std::make_shared<CharacterSO>();
        so->name = c.name;
        so->displayName = c.displayName;
        so->type = c.type;
        so->age = c.age;
        so->isMeshBody = c.isMeshBody;
        // Looks in the weapon assets, so the weapon loop has to be finished.
        so->defaultWeaponSO = cat.WeaponAsset(c.defaultWeapon);
        // Must come before the move on the next line, which leaves `so` empty.
        cat.characterModels.push_back(CharacterModelTemplate(c, so));
        cat.characters.push_back(std::move(so));
    }
    std::map<std::string, std::shared_ptr<SkinPackObject>> packs;
    for (const SkinDef& s : cat.skinDefs) {
        auto so = std::make_shared<SkinSO>();
        so->name = s.name;
        so->skinType = static_cast<SkinSO::SkinType>(s.skinType);
        // Index i means the same character in both lists because the loop above added one asset
        // per definition. An unknown name leaves characterSO unset.
        for (std::size_t i = 0; i < cat.characterDefs.size(); ++i)
            if (cat.characterDefs[i].name == s.character) so->characterSO = cat.characters[i];
        // The first skin that names a pack creates it, so skinPacks is in order of first mention.
        // The map is only needed while building; the catalogue and the map share ownership of the
        // pack.
        auto& pack = packs[s.pack];
        if (!pack) {
            pack = std::make_shared<SkinPackObject>();
            pack->name = s.pack;
            cat.skinPacks.push_back(pack);
        }
        // The pack and the model template each take a copy of the pointer before it is moved into
        // the skins list.
        pack->skinObjects.push_back(so);
        cat.skinModels.push_back(SkinModelTemplate(s, so));
        cat.skins.push_back(std::move(so));
    }
    // Has to come before the enemies, because EnemyTemplate copies this reference when it is
    // called.
    cat.damageNumberTemplate = DamageNumberTemplate();
    cat.allyTemplate = AllyTemplate();
    // Last, as it needs both the projectile templates for the bullets and the damage number. With
    // a repeated name, the later definition replaces the earlier one.
    for (const EnemyDef& e : cat.enemyDefs) cat.enemyTemplates[e.name] = EnemyTemplate(cat, e);
}

}  // namespace content

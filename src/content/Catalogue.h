#pragma once
// The game's catalogue (assets/catalogue/*.json): every projectile, weapon, character, skin and enemy,
// and the per-level upgrade amounts the enemies read. Read and checked like the level files before the
// first scene loads; docs/catalogue.md describes the files. The data assets and templates built from
// it are shared by every scene and never changed in play.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/EnemyType.h"
#include "combat/WeaponType.h"
#include "evolution/Character.h"
#include "evolution/YearManager.h"
#include "platform/Math.h"
#include "platform/Template.h"

class CharacterSO;
class SkinPackObject;
class SkinSO;
class WeaponSO;

namespace content {

// How a figure, a shot or a weapon looks: its colours and the named parts the window draws.
struct LookDef {
    engine::Color colour{1, 1, 1, 1};
    engine::Color accent{0.3f, 0.3f, 0.3f, 1};
    std::string headgear;  // figures: "none", "leaves", "horns", "crest", "helmet", ...
    std::string clothing;  // figures: "skirt", "tunic", "robe", "coat", "armour", "suit", ...
    std::string shape;     // shots and weapons: a primitive or model name
    engine::Vector3 size{0.2f, 0.2f, 0.2f};
};

struct ProjectileDef {
    std::string name;
    std::string kind;       // the projectile class: "Projectile", "SpearProjectile", ... "EnemyBullet"
    float speed = 0.5f;     // world units per physics step
    float lifetime = 1.0f;  // seconds before it returns to its pool
    std::string hit;        // hit effect, for the kinds that have one ("" for none)
    engine::Vector3 explosionSize{6, 4, 6};
    LookDef look;
};

struct WeaponDef {
    std::string name;
    WeaponType type = WeaponType::Stone;
    std::string projectile;
    YearManager::ShootingType shootingType = YearManager::ShootingType::Throw;
    float waitTime = 1;
    float animationSpeed = 1.2f;
    float extraDamage = 0;
    WeaponSoundType sound = WeaponSoundType::Arrow;
    Character::CharacterType character = Character::CharacterType::LeafSkirt;
    std::string displayName, description;
    LookDef look;
};

struct CharacterDef {
    std::string name;
    Character::CharacterType type = Character::CharacterType::LeafSkirt;
    YearManager::Age age = YearManager::Age::FirstAge;
    std::string displayName;
    std::string defaultWeapon;
    // A complete figure with its own animator; otherwise parts worn on the shared stick-man, the only
    // kind a skin can replace.
    bool isMeshBody = false;
    float height = 1.8f;
    LookDef look;
};

struct SkinDef {
    std::string name;
    int skinType = 0;  // SkinSO::SkinType
    std::string character;
    std::string pack;
    LookDef look;
};

struct EnemyDef {
    std::string name;
    std::string kind;  // "BasicEnemy", "ArmoredEnemy", "BigEnemy", "MummyEnemy", "ShootingEnemy", "EnemyNinja"
    EnemyType type = EnemyType::Basic;
    float hitPoints = 3;
    bool isRunning = false;
    float runSpeed = 0.1f;
    float navMeshSpeed = 2.0f;
    // Distances ahead of the enemy at which the crowd wakes it: in range of its shots, running,
    // shooting, chasing (0: never).
    float rangeAt = 28, runAt = 0, shootAt = 0, chaseAt = 0;
    std::string bullet;  // shooting enemies: the projectile they fire
    float height = 1.9f;
    float width = 0.8f;
    LookDef look;
};

struct UpgradeAmountsDef {
    std::vector<float> damageUpgradeAmounts, incomeUpgradeAmounts, enemyExtraHealthPerLevel, extraIncomePerLevel;
};

struct Catalogue {
    std::vector<ProjectileDef> projectiles;
    std::vector<WeaponDef> weaponDefs;
    std::vector<CharacterDef> characterDefs;
    std::vector<SkinDef> skinDefs;
    std::vector<EnemyDef> enemyDefs;
    UpgradeAmountsDef amounts;

    // Built from the definitions: the data assets, in file order, and the templates by name.
    std::vector<std::shared_ptr<WeaponSO>> weapons;
    std::vector<std::shared_ptr<CharacterSO>> characters;  // in age order
    std::vector<std::shared_ptr<SkinSO>> skins;
    std::vector<std::shared_ptr<SkinPackObject>> skinPacks;
    // The crowd body's model of each character and each skin, in the order of characters and skins,
    // and its weapon slot of each weapon, in the order of weaponDefs.
    std::vector<engine::TemplateRef> characterModels;
    std::vector<engine::TemplateRef> skinModels;
    std::vector<engine::TemplateRef> weaponSlotModels;
    std::map<std::string, engine::TemplateRef, std::less<>> projectileTemplates;
    std::map<std::string, engine::TemplateRef, std::less<>> enemyTemplates;
    engine::TemplateRef allyTemplate;
    engine::TemplateRef damageNumberTemplate;

    const WeaponDef* FindWeapon(std::string_view name) const;
    const EnemyDef* FindEnemy(std::string_view name) const;
    std::shared_ptr<WeaponSO> WeaponAsset(std::string_view name) const;
    std::string EnemyNames() const;
    std::string WeaponNames() const;
};

using CatalogueReader = std::function<std::string(const std::string& relativePath)>;

// Reads the catalogue files through `read` (paths relative to the assets folder). Throws ContentError
// naming the file and member.
std::shared_ptr<const Catalogue> LoadCatalogue(const CatalogueReader& read);

// The catalogue the scenes are built from: the last one loaded; an empty one before any.
const Catalogue& ActiveCatalogue();
void SetActiveCatalogue(std::shared_ptr<const Catalogue> catalogue);

}  // namespace content

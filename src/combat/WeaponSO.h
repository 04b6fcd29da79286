#pragma once
// A weapon (data asset): what a crowd body fires, how often, how it sounds, and whose weapon it is.
#include <string>
#include <string_view>

#include "combat/WeaponType.h"
#include "evolution/Character.h"
#include "evolution/ItemSOBase.h"
#include "evolution/YearManager.h"
#include "platform/Math.h"
#include "platform/Template.h"

class WeaponSO : public ItemSOBase {
  public:
    std::string displayName;
    std::string description;
    WeaponType type = WeaponType::Stone;
    // What a shot spawns.
    engine::TemplateRef projectile;
    // How a body fires it.
    YearManager::ShootingType shootingType = YearManager::ShootingType::Throw;
    float waitTime = 1;           // base shot interval, seconds
    float animationSpeed = 1.2f;  // base throw-animation speed
    float extraDamage = 0;
    WeaponSoundType soundType = WeaponSoundType::Arrow;
    // The character the weapon is made for.
    Character::CharacterType characterType = Character::CharacterType::LeafSkirt;
    engine::Vector3 bulletSpawnPos;

    std::string_view TypeName() const override { return "WeaponSO"; }
    // The roster's body model of the character this weapon is made for (the showcase shows it).
    Character* GetCharacterByCharacterType() const;
};

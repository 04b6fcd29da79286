#pragma once
// A character definition (data asset): its type, default weapon and display name.
#include <memory>
#include <string>
#include <string_view>

#include "evolution/Character.h"
#include "evolution/ItemSOBase.h"
#include "evolution/YearManager.h"

class WeaponSO;

class CharacterSO : public ItemSOBase {
  public:
    // The weapon the character holds when nothing else applies.
    std::shared_ptr<WeaponSO> defaultWeaponSO;
    Character::CharacterType type = Character::CharacterType::LeafSkirt;
    // The age this model belongs to; a body shows it while the crowd is in that age.
    YearManager::Age age = YearManager::Age::FirstAge;
    std::string displayName;
    // A complete mesh with its own animator, not parts added to the shared stick-man mesh.
    bool isMeshBody = false;

    std::string_view TypeName() const override { return "CharacterSO"; }
};

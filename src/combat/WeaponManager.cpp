/*
 * Records road pick-ups by level and character, and finds weapons by a linear search of the
 * catalogue.
 */
#include "combat/WeaponManager.h"

#include "evolution/BodyManager.h"

void WeaponManager::CommitWeaponPickedUpInLevel(int level, Character::CharacterType characterType,
                                                WeaponType weaponType) {
    // The index operator creates the level's inner map on its first pick-up.
    weaponsPickedupInLevel[level][characterType] = weaponType;
}

std::pair<bool, WeaponType> WeaponManager::GetWeaponPickedUpInLevel(int level,
                                                                    Character::CharacterType characterType) const {
    const auto levelEntry = weaponsPickedupInLevel.find(level);
    // Uses find, so asking about a level adds no entry. Stone is also a real weapon, so callers
    // must test the bool.
    if (levelEntry == weaponsPickedupInLevel.end()) return {false, WeaponType::Stone};
    const auto entry = levelEntry->second.find(characterType);
    if (entry == levelEntry->second.end()) return {false, WeaponType::Stone};
    return {true, entry->second};
}

std::shared_ptr<WeaponSO> WeaponManager::GetWeaponSOByType(WeaponType type) const {
    for (const auto& w : weapons)
        if (w && w->type == type) return w;
    return nullptr;
}

Character* WeaponSO::GetCharacterByCharacterType() const {
    return BodyManager::I().GetCharacterByCharacterType(characterType);
}

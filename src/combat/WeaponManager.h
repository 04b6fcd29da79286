#pragma once
// The weapon catalogue, and the weapons picked up on the road in each level number during this run.
// One manager lives for the whole run (the start scene places it), so a weapon picked up in a level is
// handed out again when that level is played again (a retry).
//
// Scene fields: weapons (every weapon of the game; list order decides ties).
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "combat/WeaponSO.h"
#include "framework/Singleton.h"

class WeaponManager final : public Tarnwick::Core::Singleton<WeaponManager> {
  public:
    std::vector<std::shared_ptr<WeaponSO>> weapons;
    // Level number -> character type -> the weapon type picked up; in memory only.
    std::map<int, std::map<Character::CharacterType, WeaponType>> weaponsPickedupInLevel;

    // A later pick-up of the same level and character replaces the earlier one.
    void CommitWeaponPickedUpInLevel(int level, Character::CharacterType characterType, WeaponType weaponType);
    // (true, the weapon) when one was picked up; (false, Stone) otherwise.
    std::pair<bool, WeaponType> GetWeaponPickedUpInLevel(int level, Character::CharacterType characterType) const;
    // The first catalogue entry of that type, or none.
    std::shared_ptr<WeaponSO> GetWeaponSOByType(WeaponType type) const;
};

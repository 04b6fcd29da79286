#pragma once
// The roster of living crowd bodies: whatever must happen to every body at once
// goes through it (an age, a weapon, fire, animations, level-up particles), and
// every question about the crowd's current character is answered by its first
// body.
//
// Scene fields: none.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "evolution/Character.h"
#include "evolution/YearManager.h"
#include "framework/Singleton.h"

class CharacterBody;
class CharacterSO;
class WeaponSO;

class BodyManager final : public utility::singleton::Singleton<BodyManager> {
  public:
    std::vector<engine::Ref<CharacterBody>> bodies;
    // The crowd is firing; bodies that appear while it is set start firing on
    // their first frame.
    bool isShooting = false;
    // Set while a stack of members joins: the saved rate upgrade, read once for all of them (each
    // body reads it as it wakes; a store read each cost a gate of a thousand a tenth of its frame).
    std::optional<int> joiningRateUpgradeLevel;

    void AddToBodies(CharacterBody& body);
    void ClearBodies() { bodies.clear(); }
    // An empty roster leaves isShooting as it is.
    void StartShooting();
    void StopShooting();
    void SetAnims();
    // What SetAnims does, for one body: a body joining a crowd refreshes itself, so that a gate adding
    // many members costs the same per member whatever the crowd's size.
    void SetAnim(CharacterBody& body);
    // Every body in order takes the model of `age`; an empty roster does
    // nothing (bodies made later take the current age on their first frame).
    void ChangeBodies(YearManager::Age age);
    // At the level end: once the level has started every body takes the
    // level-end shooting mode, then every body refreshes its animator. Every member calls it as it
    // reaches its place, most in the same frame: once a frame does it for all of them.
    void SetAnimsToLevelEnd();
    // Every body takes the weapon (a weapon pick-up).
    void ChangeWeapon(const std::shared_ptr<WeaponSO>& weaponSo);
    // The shop's equip and unequip: only when the character is the crowd's current one.
    void ChangeWeaponForBody(Character::CharacterType characterType, const std::shared_ptr<WeaponSO>& weaponSO);
    void ChangeToDefaultWeapon(const CharacterSO& characterSO);
    void PlayLevelUpParticle();

    // Answered by the first body; none for an empty roster.
    Character* GetCurentCharacter() const;
    std::shared_ptr<CharacterSO> GetCurrentCharacterSo() const;
    std::shared_ptr<WeaponSO> GetCurrentWeaponSO() const;
    Character* GetCharacterByCharacterType(Character::CharacterType type) const;

  private:
    void Refresh(CharacterBody& body, bool levelStarted);

    std::size_t liveAfterSweep_ = 0;   // roster size when it was last swept of bodies gone
    std::int64_t levelEndFrame_ = -1;  // the frame the level-end refresh last ran
};

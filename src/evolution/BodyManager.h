#pragma once
// The roster of living crowd bodies: whatever must happen to every body at once
// goes through it: the roster itself, starting and stopping fire, and the
// animation refresh.
//
// Scene fields: none.
#include <memory>
#include <vector>

#include "evolution/YearManager.h"
#include "framework/Singleton.h"

class CharacterBody;
class WeaponSO;

class BodyManager : public utility::singleton::Singleton<BodyManager> {
  public:
    std::vector<engine::Ref<CharacterBody>> bodies;
    // The crowd is firing; bodies that appear while it is set start firing on
    // their first frame.
    bool isShooting = false;

    void AddToBodies(CharacterBody& body);
    void ClearBodies() { bodies.clear(); }
    // An empty roster leaves isShooting as it is.
    void StartShooting();
    void StopShooting();
    void SetAnims();
    // Every body in order takes the model of `age`; an empty roster does
    // nothing (bodies made later take the current age on their first frame).
    void ChangeBodies(YearManager::Age age);
    // At the level end: once the level has started every body takes the
    // level-end shooting mode, then every body refreshes its animator.
    void SetAnimsToLevelEnd();
    // The first body's current weapon; none for an empty roster.
    std::shared_ptr<WeaponSO> GetCurrentWeaponSO() const;
};

#pragma once
// The weapon catalogue of the level.
#include <memory>
#include <vector>

#include "combat/WeaponSO.h"
#include "framework/Singleton.h"

class WeaponManager : public Tarnwick::Core::Singleton<WeaponManager> {
  public:
    // Every weapon of the game (scene content); list order decides ties.
    std::vector<std::shared_ptr<WeaponSO>> weapons;
};

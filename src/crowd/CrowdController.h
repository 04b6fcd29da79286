#pragma once
// Reacts to what the crowd runs into (gates, corners, the finish). So far: the
// upgrade-gate boosts, which last until the next scene load.
//
// Scene fields: none yet.
#include "framework/Singleton.h"

class CrowdController : public utility::singleton::Singleton<CrowdController> {
  public:
    bool isFireRateBoosted = false;
    bool isDamageBoosted = false;
    float currentFireRateBoostAmount = 0;
    float currentDamageRateBoostAmount = 0;

    void ResetBoosts() {
        isFireRateBoosted = false;
        isDamageBoosted = false;
        currentFireRateBoostAmount = 0;
        currentDamageRateBoostAmount = 0;
    }
};

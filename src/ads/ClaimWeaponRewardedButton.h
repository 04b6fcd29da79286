#pragma once
// A rewarded-video button: the showcase's weapon claim: the collected weapon is equipped in the shop, and the showcase
// closes.
#include "ads/RewardedAdButtonBase.h"

class ClaimWeaponRewardedButton : public RewardedAdButtonBase {
  public:
  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

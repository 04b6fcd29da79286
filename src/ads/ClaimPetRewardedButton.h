#pragma once
// A rewarded-video button: the showcase's pet claim: the collected pet is claimed and equipped, and the showcase
// closes.
#include "ads/RewardedAdButtonBase.h"

class ClaimPetRewardedButton : public RewardedAdButtonBase {
  public:
  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

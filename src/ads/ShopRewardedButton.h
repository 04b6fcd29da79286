#pragma once
// The shop's unlock button: a finished video unlocks (and equips) the selected item.
#include "ads/RewardedAdButtonBase.h"

class ShopRewardedButton : public RewardedAdButtonBase {
  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

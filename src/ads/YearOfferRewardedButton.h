#pragma once
// The level offer's accept button: a finished video grants the offer's year upgrades and goes on to the
// next level.
#include "ads/RewardedAdButtonBase.h"

class YearOfferRewardedButton : public RewardedAdButtonBase {
  public:
    // The year upgrades the offer grants: the remote level offer record's yearUpgradeCount, or 3
    // without that record.
    static int OfferedUpgrades();

  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

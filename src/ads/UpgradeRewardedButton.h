#pragma once
// The rewarded button beside a locked upgrade: a finished video grants that upgrade for free.
//
// Scene fields: upgradeType (which upgrade), and the base's price and spinner.
#include "ads/RewardedAdButtonBase.h"
#include "meta/UpgradeManager.h"

class UpgradeRewardedButton : public RewardedAdButtonBase {
  public:
    UpgradeType upgradeType = UpgradeType::Year;

  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

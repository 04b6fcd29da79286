#pragma once
// A rewarded-video button: the reward wheel's spin.
//
// Scene fields:
//   spinnerManager   Ref<SpinnerManager>
#include "ads/RewardedAdButtonBase.h"

class SpinnerManager;

class SpinnerSpinRewardedButton : public RewardedAdButtonBase {
  public:
    engine::Ref<SpinnerManager> spinnerManager;

  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

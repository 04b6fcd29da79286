#pragma once
// A rewarded-video button: the multiplier screen's claim: the level's money times the zone under the cursor.
//
// Scene fields:
//   claimCollectableMultiplierBar   Ref<ClaimCollectableMultiplierBar>
#include "ads/RewardedAdButtonBase.h"

namespace Tarnwick::CollectableMultiplierBar {
class ClaimCollectableMultiplierBar;
}

class MultiplierRewardedButton : public RewardedAdButtonBase {
  public:
    engine::Ref<Tarnwick::CollectableMultiplierBar::ClaimCollectableMultiplierBar> claimCollectableMultiplierBar;

  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

#pragma once
// A rewarded-video button: the rare character popup's claim: the character is unlocked at once.
//
// Scene fields:
//   rareCharacterOffer   Ref<RareCharacterOffer>
#include "ads/RewardedAdButtonBase.h"

class RareCharacterOffer;

class RareCharacterClaimRewardedButton : public RewardedAdButtonBase {
  public:
    engine::Ref<RareCharacterOffer> rareCharacterOffer;

  protected:
    void OnRewardedFinished() override;
    void OnRewardedSkipped() override {}
    void OnRewardedFailed() override {}
    void OnRewardedCallback() override {}
};

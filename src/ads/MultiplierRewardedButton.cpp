#include "ads/MultiplierRewardedButton.h"

#include "meta/ClaimCollectableMultiplierBar.h"

// Rewards through the bar; a null handle is skipped.
void MultiplierRewardedButton::OnRewardedFinished() {
    if (auto* bar = claimCollectableMultiplierBar.get()) bar->AddReward();
}

#include "ads/RareCharacterClaimRewardedButton.h"

#include "meta/RareCharacterOffer.h"

// Claims through the offer; a null handle is skipped.
void RareCharacterClaimRewardedButton::OnRewardedFinished() {
    if (auto* offer = rareCharacterOffer.get()) offer->ClaimButton();
}

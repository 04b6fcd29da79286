#include "ads/ClaimPetRewardedButton.h"

#include <string>

#include "ads/Tracker.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/ShopManager.h"
#include "platform/SaveStore.h"
#include "save/SaveManager.h"

void ClaimPetRewardedButton::OnRewardedFinished() {
    ObjectShowOnUI& showcase = ObjectShowOnUI::I();
    // Only while the pet's showcase is open: a late result after it closed grants nothing twice.
    if (!showcase.isShowing() || !showcase.isPetCollected) return;
    const PetType pet = showcase.collectedPetType;
    Save::SaveManager::I().SavePetClaimed(pet);
    showcase.ClaimButton();
    // A shop without this pet keeps the claim (saved above) and has no item to equip.
    if (auto item = ShopManager::I().GetPetShopItem(pet))
        Save::SaveManager::I().SaveItemState(*item, ItemState::Equipped);
    Tracker::TrackPetRewardedClaim(std::string(engine::EnumName(pet)));
}

#include "ads/ClaimPetRewardedButton.h"

#include <string>

#include "ads/Tracker.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/ShopManager.h"
#include "pets/PetObject.h"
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
    for (const TabProperties& tab : ShopManager::I().tabs) {
        if (tab.itemCategory != ItemCategory::Pet) continue;
        for (const ShopItemHolder& holder : tab.items) {
            const ShopItemBase* item = holder.shopItemSO.get();
            const auto* petObject = item ? dynamic_cast<const PetObject*>(item->itemSO.get()) : nullptr;
            if (petObject && petObject->petType == pet) {
                Save::SaveManager::I().SaveItemState(*item, ItemState::Equipped);
                Tracker::TrackPetRewardedClaim(std::string(engine::EnumName(pet)));
                return;
            }
        }
    }
    Tracker::TrackPetRewardedClaim(std::string(engine::EnumName(pet)));
}

#include "ads/ClaimWeaponRewardedButton.h"

#include "combat/WeaponSO.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/ShopManager.h"
#include "save/SaveManager.h"

void ClaimWeaponRewardedButton::OnRewardedFinished() {
    ObjectShowOnUI& showcase = ObjectShowOnUI::I();
    if (!showcase.isShowing()) return;
    if (const auto& weapon = showcase.collectedWeaponData.weaponSO) {
        // A weapon the shop does not sell cannot be equipped there; the showcase still closes.
        if (auto item = ShopManager::I().GetShopItemFromSaveName(weapon->GetSaveName()))
            Save::SaveManager::I().SaveItemState(*item, ItemState::Equipped);
    }
    showcase.ClaimButton();
}

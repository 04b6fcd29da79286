#include "meta/ShopManager.h"

#include "ads/Tracker.h"
#include "save/SaveManager.h"

std::shared_ptr<ShopItemBase> ShopManager::GetShopItemFromSaveName(std::string_view saveName) const {
    for (const TabProperties& tab : tabs)
        for (const ShopItemHolder& holder : tab.items)
            if (holder.shopItemSO && holder.shopItemSO->itemSO && holder.shopItemSO->itemSO->GetSaveName() == saveName)
                return holder.shopItemSO;
    return nullptr;
}

void ShopManager::OpenShop() {
    Tracker::I().Track("shop_ui_viewed");
    UIManager& ui = UIManager::I();
    beforeShopState = ui.state();
    if (auto* panel = shopChild.get()) panel->SetActive(true);
    ui.SetState(UIState::SHOP);
    Save::SaveManager::I().SetLevelCountAfterShopClick(0);
}

void ShopManager::CloseShop() {
    if (auto* panel = shopChild.get()) panel->SetActive(false);
    UIManager::I().SetState(beforeShopState);
}

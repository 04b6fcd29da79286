#include "meta/ShopManager.h"

std::shared_ptr<ShopItemBase> ShopManager::GetShopItemFromSaveName(std::string_view saveName) const {
    for (const TabProperties& tab : tabs)
        for (const ShopItemHolder& holder : tab.items)
            if (holder.shopItemSO && holder.shopItemSO->itemSO && holder.shopItemSO->itemSO->GetSaveName() == saveName)
                return holder.shopItemSO;
    return nullptr;
}

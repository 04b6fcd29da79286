#pragma once
// The shop panel's manager: its tabs of items, the lookup of an item by its save name, and opening
// and closing the panel.
//
// Scene fields:
//   shopChild   Ref<engine::GameObject>, the shop panel
#include <memory>
#include <string_view>
#include <vector>

#include "framework/Singleton.h"
#include "framework/UIManager.h"
#include "meta/ShopItemBase.h"
#include "platform/GameObject.h"

// One entry of a tab's item list.
class ShopItemHolder {
  public:
    std::shared_ptr<ShopItemBase> shopItemSO;
    // The item's model on the tab's display platform.
    engine::Ref<engine::GameObject> itemToShow;
};

class TabProperties {
  public:
    ItemCategory itemCategory = ItemCategory::Pet;
    std::vector<ShopItemHolder> items;  // card order
};

class ShopManager : public utility::singleton::Singleton<ShopManager> {
  public:
    // In the order Age (0), Weapon (1), Pet (2), Rare (3).
    std::vector<TabProperties> tabs;
    engine::Ref<engine::GameObject> shopChild;
    // The UI state to return to when the shop closes.
    UIState beforeShopState = UIState::INIT;

    // The first item, tabs and items in list order, whose asset has that save name; none when no
    // item matches.
    std::shared_ptr<ShopItemBase> GetShopItemFromSaveName(std::string_view saveName) const;

    void OpenShop();
    void CloseShop();
};

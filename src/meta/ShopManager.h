#pragma once
// The shop panel: four tabs (ages, weapons, pets, rare characters) in that order, a grid of item
// cards, the selected item's model on the open tab's turning display platform, and the unlock, equip,
// unequip and no-pet buttons. Items are unlocked by a rewarded video once the player has reached their
// level; every state lives in the saved inventory.
//
// Scene fields:
//   shopChild                     the shop panel
//   tabs                          Age (0), Weapon (1), Pet (2), Rare (3); rare item i is rare character i
//   shopItemBackground            the item area's image
//   itemContainers                the cards (at least as many as the largest tab has items)
//   levelNeedText                 the level requirement label
//   noPetButton, noPetButtonSelectFrame   the no-pet card and its frame (pet tab only)
//   unlockWithRewardedButton      carries a ShopRewardedButton
//   unlockButtonAdIcon, equipButton, unequipButton
#include <memory>
#include <string_view>
#include <vector>

#include "framework/Singleton.h"
#include "framework/UIManager.h"
#include "meta/ShopItemBase.h"
#include "meta/ShopItemContainer.h"
#include "pets/PetType.h"
#include "platform/GameObject.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

// One entry of a tab's item list.
class ShopItemHolder {
  public:
    std::shared_ptr<ShopItemBase> shopItemSO;
    // The item's model on the tab's display platform, shown only while the item is selected.
    engine::Ref<engine::GameObject> itemToShow;
};

class TabProperties {
  public:
    ItemCategory itemCategory = ItemCategory::Pet;
    std::vector<ShopItemHolder> items;           // card order
    engine::Ref<engine::RectTransform> tabRect;  // the tab header
    std::string backgroundSprite;                // the item area's sprite while the tab is open
    engine::Ref<engine::Transform> platformToShow;
};

class ShopManager final : public utility::singleton::Singleton<ShopManager> {
  public:
    // Header heights of a closed tab and of the open one, and the platform places (in, out, waiting).
    static constexpr float kTabY = -273.5f, kOpenTabY = -263.5f, kTabPopY = -253.5f;
    static constexpr float kPlatformIn = 0, kPlatformOut = -10, kPlatformWaiting = 10;

    engine::Ref<engine::GameObject> shopChild;
    std::vector<TabProperties> tabs;
    engine::Ref<engine::Image> shopItemBackground;
    std::vector<engine::Ref<ShopItemContainer>> itemContainers;
    engine::Ref<engine::Text> levelNeedText;
    engine::Ref<engine::Button> noPetButton;
    engine::Ref<engine::GameObject> noPetButtonSelectFrame;
    engine::Ref<engine::Button> unlockWithRewardedButton;
    engine::Ref<engine::RectTransform> unlockButtonAdIcon;
    engine::Ref<engine::Button> equipButton, unequipButton;
    // The UI state to return to when the shop closes.
    UIState beforeShopState = UIState::INIT;

    // The open tab; none before the first frame.
    TabProperties* CurrentTab() { return tabAt(currentTab_); }
    const std::shared_ptr<ShopItemBase>& SelectedShopItem() const { return selected_; }

    void OpenShop();
    void CloseShop();
    // A tab header: "Age", "Weapon", "Pet" or "Rare". The open tab's header, or a name that names no
    // tab, does nothing.
    void TabClick(std::string_view tabType);
    void ShopItemClick(const ShopItemHolder& itemHolder, TabProperties& relatedTab, ShopItemContainer& itemContainer);
    void EquipItemButton();
    void UnequipItemButton();
    void NoPetButton();
    // After a finished rewarded video: the selected item is unlocked and equipped at once.
    void UnlockItemWithRewardedButton();

    void SetTabProperties(int mainIndex, bool isStart, int currentItemIndex);
    void SetShopItems(TabProperties& selectedTab, bool isStart, int currentItemIndex);
    void SetItemsBackgroundSprites(const TabProperties& tab);
    void SetButtonsByItem(const ShopItemBase& item);

    static bool CanUnlockItemByLevel(const ShopItemBase& item);
    // The first item, tabs and items in list order, whose asset has that save name; none when no
    // item matches.
    std::shared_ptr<ShopItemBase> GetShopItemFromSaveName(std::string_view saveName) const;
    // The first pet-tab item for that pet (and it becomes the selected item); none when the tab has none.
    std::shared_ptr<ShopItemBase> GetPetShopItem(PetType type);
    // Index of the first holder of the open tab with that item; -1 when absent.
    int GetItemIndexFromSO(const ShopItemBase* item);
    TabProperties* GetTabByTabType(std::string_view tabType);

  protected:
    void Start() override;

  private:
    static constexpr int kPetTab = 2, kRareTab = 3;
    TabProperties* tabAt(int index) {
        return index >= 0 && index < static_cast<int>(tabs.size()) ? &tabs[static_cast<std::size_t>(index)] : nullptr;
    }
    int IndexOf(const TabProperties* tab) const;
    void Refresh();

    int currentTab_ = -1;
    std::shared_ptr<ShopItemBase> selected_;
    float tabStartY_ = 0;       // not read
    int selectedTabIndex_ = 0;  // not read
};

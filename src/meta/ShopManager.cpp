/*
 * Drives the shop panel: the open tab, the selected item, what the cards show and which action
 * buttons are offered. SetTabProperties opens a tab at start and TabClick switches tabs later;
 * both hand the tab to SetShopItems, which fills the shared cards, picks an item and lets
 * SetButtonsByItem choose the buttons. currentTab_ and selected_ are the shared state. The equip
 * and unequip buttons save the new state of selected_, run the item's own effect and redraw
 * through Refresh. Each redraw reads ownership from the saved inventory, so a change has to be
 * saved before it.
 */
#include "meta/ShopManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "ads/Tracker.h"
#include "crowd/Spawner.h"
#include "framework/LevelManager.h"
#include "meta/UpgradeManager.h"
#include "pets/PetObject.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/SaveStore.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "save/SaveManager.h"

namespace {

// An unassigned reference is skipped, so callers need not check their scene fields first.
void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (auto* g = go.get()) g->SetActive(shown);
}
void Show(const engine::Ref<engine::Button>& b, bool shown) {
    if (auto* button = b.get()) button->gameObject().SetActive(shown);
}

void SetLocalX(engine::Transform& t, float x) { t.localPosition.x = x; }
void SetLocalY(engine::Transform& t, float y) { t.localPosition.y = y; }

Save::SaveManager& Inventory() { return Save::SaveManager::I(); }

}  // namespace

// Opens the first tab without sliding anything. With an empty tab list currentTab_ stays -1 and
// CurrentTab keeps returning null.
void ShopManager::Start() { SetTabProperties(0, true, 0); }

// Compares addresses, not contents, so the pointer has to come from `tabs` itself; a copy of a
// tab, or null, gives -1.
int ShopManager::IndexOf(const TabProperties* tab) const {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (&tabs[i] == tab) return static_cast<int>(i);
    return -1;
}

// Reaching the level exactly is enough: a levelNeed of 5 is met at level count 5 but not at 4.
bool ShopManager::CanUnlockItemByLevel(const ShopItemBase& item) {
    return LevelManager::levelCount.get() >= item.levelNeed;
}

std::shared_ptr<ShopItemBase> ShopManager::GetShopItemFromSaveName(std::string_view saveName) const {
    for (const TabProperties& tab : tabs)
        for (const ShopItemHolder& holder : tab.items)
            if (holder.shopItemSO && holder.shopItemSO->itemSO && holder.shopItemSO->itemSO->GetSaveName() == saveName)
                return holder.shopItemSO;
    return nullptr;
}

std::shared_ptr<ShopItemBase> ShopManager::GetPetShopItem(PetType type) {
    TabProperties* pets = tabAt(kPetTab);
    if (!pets) return nullptr;
    for (const ShopItemHolder& holder : pets->items) {
        if (!holder.shopItemSO) continue;
        // The cast gives null for an empty asset as well as for one that is no pet, so both are
        // passed over.
        const auto* pet = dynamic_cast<const PetObject*>(holder.shopItemSO->itemSO.get());
        if (pet && pet->petType == type) {
            // With the item selected here, the button methods can act on it without a card click.
            // Cards and buttons are not redrawn by this.
            selected_ = holder.shopItemSO;
            return holder.shopItemSO;
        }
    }
    return nullptr;
}

// Searches the open tab only. An item selected from another tab gives -1, which SetShopItems turns
// into the first card.
int ShopManager::GetItemIndexFromSO(const ShopItemBase* item) {
    const TabProperties* tab = CurrentTab();
    if (!tab || !item) return -1;
    for (std::size_t i = 0; i < tab->items.size(); ++i)
        if (tab->items[i].shopItemSO.get() == item) return static_cast<int>(i);
    return -1;
}

TabProperties* ShopManager::GetTabByTabType(std::string_view tabType) {
    for (TabProperties& tab : tabs)
        if (engine::EnumName(tab.itemCategory) == tabType) return &tab;
    return nullptr;
}

// Places everything at once, without the slides of TabClick. Each call also starts an endless turn
// on every platform and stops no earlier one, so this suits setting the panel up, not switching
// tabs.
void ShopManager::SetTabProperties(int mainIndex, bool isStart, int currentItemIndex) {
    for (TabProperties& tab : tabs) {
        if (engine::Transform* platform = tab.platformToShow.get()) {
            const engine::Vector3 e = platform->localEulerAngles();
            // A full turn ends at the angle it began with, so the linear restart shows no jump.
            // FastBeyond360 keeps the whole 360 degrees; a shortest-path rotation would see no
            // distance to cover.
            engine::Tween::LocalRotate(*platform, {e.x, e.y + 360, e.z}, 7.0f, engine::RotateMode::FastBeyond360)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart);
            SetLocalX(*platform, kPlatformWaiting);
        }
        if (auto* header = tab.tabRect.get()) SetLocalY(header->transform(), kTabY);
    }
    TabProperties* tab = tabAt(mainIndex);
    if (!tab) return;
    // The background goes last first and the header after it. Among siblings the final call takes
    // the last place, so swapping the two would put the background after the open header.
    if (auto* bg = shopItemBackground.get()) {
        bg->sprite = tab->backgroundSprite;
        bg->transform().SetAsLastSibling();
    }
    if (auto* header = tab->tabRect.get()) {
        header->transform().SetAsLastSibling();
        SetLocalY(header->transform(), kOpenTabY);
        tabStartY_ = kOpenTabY;
    }
    if (engine::Transform* platform = tab->platformToShow.get()) SetLocalX(*platform, kPlatformIn);
    currentTab_ = mainIndex;
    selectedTabIndex_ = mainIndex;
    SetShopItems(*tab, isStart, currentItemIndex);
}

// Hides the cards, refills as many as the tab needs, then marks the chosen one. The marking has to
// follow SetItemsBackgroundSprites, which clears the select frame of each card it paints.
void ShopManager::SetShopItems(TabProperties& selectedTab, bool isStart, int currentItemIndex) {
    for (const auto& card : itemContainers)
        if (auto* c = card.get()) c->gameObject().SetActive(false);
    // A tab with more items than cards shows as many as there are cards.
    const std::size_t shown = std::min(selectedTab.items.size(), itemContainers.size());
    for (std::size_t i = 0; i < shown; ++i) {
        ShopItemHolder& holder = selectedTab.items[i];
        ShopItemContainer* card = itemContainers[i].get();
        // Comes before the check below, so the model is hidden even when its entry has no card or
        // no item.
        Show(holder.itemToShow, false);
        if (!card || !holder.shopItemSO) continue;
        card->gameObject().SetActive(true);
        if (auto* t = card->itemNameText.get()) t->SetText(holder.shopItemSO->itemName);
        if (auto* img = card->itemImage.get()) img->sprite = holder.shopItemSO->itemSprite;
        if (auto* button = card->GetComponent<engine::Button>()) {
            // Cards are shared by the tabs and refilled on each Refresh. Without this removal a
            // click would also run the handlers left from earlier fills.
            button->onClick.RemoveAll(this);
            // The handler keeps indices and looks the tab and item up at click time, so a list
            // that has since become shorter makes the click do nothing. The tab index comes from
            // the argument because TabClick changes currentTab_ only after this call.
            button->onClick.Add(this, [this, tabIndex = IndexOf(&selectedTab), i, cardRef = itemContainers[i]] {
                TabProperties* tab = tabAt(tabIndex);
                if (!tab || i >= tab->items.size() || !cardRef) return;
                ShopItemClick(tab->items[i], *tab, *cardRef);
            });
        }
    }
    SetItemsBackgroundSprites(selectedTab);
    Show(noPetButtonSelectFrame, false);
    // With nothing to select, the old selection is dropped and the buttons that act on it are
    // hidden.
    if (shown == 0) {
        selected_.reset();
        Show(unlockWithRewardedButton, false);
        Show(equipButton, false);
        Show(unequipButton, false);
        return;
    }
    // An index outside the tab (an item that is not in it) falls back to the first card.
    const std::size_t index = isStart || currentItemIndex < 0 || static_cast<std::size_t>(currentItemIndex) >= shown
                                  ? 0
                                  : static_cast<std::size_t>(currentItemIndex);
    ShopItemHolder& chosen = selectedTab.items[index];
    Show(chosen.itemToShow, true);
    if (ShopItemContainer* card = itemContainers[index].get()) {
        // Only a freshly opened tab gets the selected background here. After a Refresh the card
        // keeps its owned or not-owned background and the frame alone marks it.
        if (isStart) card->SetBackground(card->selectedItemBackground);
        card->SetSelectFrameActive(true);
    }
    selected_ = chosen.shopItemSO;
    if (selected_) SetButtonsByItem(*selected_);
}

void ShopManager::SetItemsBackgroundSprites(const TabProperties& tab) {
    const std::size_t shown = std::min(tab.items.size(), itemContainers.size());
    for (std::size_t i = 0; i < shown; ++i) {
        ShopItemContainer* card = itemContainers[i].get();
        const ShopItemBase* item = tab.items[i].shopItemSO.get();
        if (!card || !item) continue;
        const bool owned = Inventory().IsShopItemBought(*item);
        card->SetLockIconActive(!CanUnlockItemByLevel(*item));
        card->SetBackground(owned ? card->boughtItemBackground : card->notSelectedItemBackground);
        card->SetSilhouette(!owned);
        card->SetSelectFrameActive(false);
    }
}

// Ownership is tested before level, so an owned item offers equipping even below its levelNeed. An
// item not owned shows the rewarded button once the level is reached, and the level label until
// then.
void ShopManager::SetButtonsByItem(const ShopItemBase& item) {
    const bool owned = Inventory().IsShopItemBought(item);
    Show(equipButton, false);
    Show(unequipButton, false);
    auto* levelNeed = levelNeedText.get();
    if (owned || CanUnlockItemByLevel(item)) {
        if (levelNeed) levelNeed->gameObject().SetActive(false);
        Show(unlockWithRewardedButton, !owned);
        if (owned) {
            // At most one of the two buttons appears; a state that is neither Unequipped nor
            // Equipped leaves both hidden.
            const ItemState state = Inventory().GetItemState(item);
            Show(equipButton, state == ItemState::Unequipped);
            Show(unequipButton, state == ItemState::Equipped);
        }
        return;
    }
    if (levelNeed) {
        levelNeed->gameObject().SetActive(true);
        levelNeed->SetText(fmt::format("达到等级 {}", item.levelNeed));
    }
    Show(unlockWithRewardedButton, false);
}

// The repaint resets the cards of the tab first, then the clicked card gets its background and
// frame; in the other order the repaint would wipe the mark.
void ShopManager::ShopItemClick(const ShopItemHolder& itemHolder, TabProperties& relatedTab,
                                ShopItemContainer& itemContainer) {
    for (const ShopItemHolder& h : relatedTab.items) Show(h.itemToShow, false);
    Show(noPetButtonSelectFrame, false);
    Show(itemHolder.itemToShow, true);
    // Keep the item alive through the refresh below, which may reach the holder again.
    std::shared_ptr<ShopItemBase> item = itemHolder.shopItemSO;
    selected_ = item;
    SetItemsBackgroundSprites(relatedTab);
    itemContainer.SetBackground(itemContainer.selectedItemBackground);
    itemContainer.SetSelectFrameActive(true);
    if (item) SetButtonsByItem(*item);
}

// Redraws the open tab around the current selection. SetShopItems may assign selected_ anew, so
// callers that still need the item hold their own pointer.
void ShopManager::Refresh() {
    if (TabProperties* tab = CurrentTab()) SetShopItems(*tab, false, GetItemIndexFromSO(selected_.get()));
}

// The state is saved before EquipItem because an item's effect may depend on it: AgeShopItem saves
// nothing itself and only re-dresses the crowd in the equipped skins.
void ShopManager::EquipItemButton() {
    std::shared_ptr<ShopItemBase> item = selected_;
    if (!item) return;
    Inventory().SaveItemState(*item, ItemState::Equipped);
    item->EquipItem();
    Refresh();
}

void ShopManager::UnequipItemButton() {
    std::shared_ptr<ShopItemBase> item = selected_;
    if (!item) return;
    Inventory().SaveItemState(*item, ItemState::Unequipped);
    item->UnequipButton();
    Refresh();
}

void ShopManager::UnlockItemWithRewardedButton() {
    std::shared_ptr<ShopItemBase> item = selected_;
    if (!item) return;
    EquipItemButton();
    // EquipItem can change saved states after the first save, as PetShopItem does through
    // MakePetsNotEquipped. Saving once more leaves the item Equipped, and the Refresh below shows
    // that final state.
    Inventory().SaveItemState(*item, ItemState::Equipped);
    engine::EventParams params;
    params.Set("item_name", item->itemName);
    params.Set("category", std::string(engine::EnumName(item->itemCategory)));
    Tracker::Track("shop_item_claimed_with_rewarded", params);
    Refresh();
}

// selected_ is left as it was, so the three buttons that would act on it are hidden. The no-pet
// frame is shown after the repaint, which touches only the item cards.
void ShopManager::NoPetButton() {
    Inventory().UnequipPets();
    if (TabProperties* pets = tabAt(kPetTab)) {
        for (const ShopItemHolder& h : pets->items) Show(h.itemToShow, false);
        SetItemsBackgroundSprites(*pets);
    }
    Show(noPetButtonSelectFrame, true);
    Show(equipButton, false);
    Show(unequipButton, false);
    Show(unlockWithRewardedButton, false);
    Inventory().MakePetsNotEquipped();
    // The crowd may have no pet with it.
    if (Spawner::HasInstance() || engine::FindFirstObjectOfType<Spawner>())
        if (engine::GameObject* pet = Spawner::I().currentPet.get()) engine::Destroy(*pet);
}

void ShopManager::OpenShop() {
    Tracker::I().Track("shop_ui_viewed");
    UIManager& ui = UIManager::I();
    // Has to be read before SetState(SHOP), or CloseShop would return to the shop state itself.
    beforeShopState = ui.state();
    if (auto* panel = shopChild.get()) panel->SetActive(true);
    ui.SetState(UIState::SHOP);
    Inventory().SetLevelCountAfterShopClick(0);
    // A rare character unlocked anywhere (the rare offer) shows as owned and equipped.
    const auto& unlocked = UpgradeManager::I().bonusAgeYearEnabled;
    if (TabProperties* rare = tabAt(kRareTab))
        for (std::size_t i = 0; i < unlocked.size() && i < rare->items.size(); ++i)
            if (unlocked[i] && rare->items[i].shopItemSO)
                Inventory().SaveItemState(*rare->items[i].shopItemSO, ItemState::Equipped);
}

void ShopManager::CloseShop() {
    if (auto* panel = shopChild.get()) panel->SetActive(false);
    UIManager::I().SetState(beforeShopState);
}

// Switches tabs with animation and selects the new tab's first item. The old tab is remembered up
// front because its platform must slide out after the new items are already in place.
void ShopManager::TabClick(std::string_view tabType) {
    TabProperties* tab = GetTabByTabType(tabType);
    if (!tab || tab == CurrentTab()) return;
    TabProperties* previous = CurrentTab();
    SetShopItems(*tab, true, 0);
    if (auto* bg = shopItemBackground.get()) {
        bg->transform().SetAsLastSibling();
        bg->sprite = tab->backgroundSprite;
    }
    if (auto* header = tab->tabRect.get()) header->transform().SetAsLastSibling();
    Show(noPetButton, tabType == "Pet");
    for (TabProperties& t : tabs)
        if (auto* header = t.tabRect.get()) engine::Tween::LocalMoveY(header->transform(), kTabY, 0.15f);
    // The old platform leaves to x = -10, then jumps to 10 once it has arrived, so its next entry
    // starts from the waiting side. The callback holds a Ref because the platform may be gone by
    // then.
    if (previous)
        if (engine::Transform* platform = previous->platformToShow.get())
            engine::Tween::LocalMoveX(*platform, kPlatformOut, 0.3f)
                .OnComplete([p = engine::Ref<engine::Transform>(platform)] {
                    if (engine::Transform* t = p.get()) SetLocalX(*t, kPlatformWaiting);
                });
    if (auto* header = tab->tabRect.get()) {
        engine::Transform& h = header->transform();
        // The header rises to -253.5 while stretching to 1.1, then settles at the open height of
        // -263.5 and normal scale, 0.22 seconds in all.
        engine::Sequence pop = engine::Tween::NewSequence();
        pop.Append(engine::Tween::LocalMoveY(h, kTabPopY, 0.15f))
            .Join(engine::Tween::ScaleY(h, 1.1f, 0.15f))
            .Append(engine::Tween::LocalMoveY(h, kOpenTabY, 0.07f))
            .Join(engine::Tween::ScaleY(h, 1.0f, 0.07f));
    }
    currentTab_ = IndexOf(tab);
    if (engine::Transform* platform = tab->platformToShow.get())
        engine::Tween::LocalMoveX(*platform, kPlatformIn, 0.3f);
}

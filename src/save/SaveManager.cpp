/*
 * Answers questions about the inventory from maps held in memory and writes changes back to the
 * save store. Load fills the fields once on Awake; after that a change edits its map and then
 * stores that map whole. Pets have two separate records: their shop state in boughtItems, and the
 * claimed flags in savedPets with the single "inUsePet" key. Changing one record doesn't update
 * the other. Some setters write only the store, so the fields loaded at creation are not always
 * the latest values.
 */
#include "save/SaveManager.h"

#include <fmt/format.h>

#include "combat/WeaponManager.h"
#include "combat/WeaponSO.h"
#include "evolution/CharacterSO.h"
#include "meta/ShopManager.h"
#include "platform/Debug.h"
#include "save/SaveKeys.h"

namespace Save {

// The class repeats these names as text; a spelling that differs from the key table stops the
// build instead of splitting one value over two keys.
static_assert(SaveManager::rareCharOfferPercentageSaveKey == Keys::rareCharOfferPercentage.name);
static_assert(SaveManager::inUsePetSaveKey == Keys::inUsePet.name);
static_assert(SaveManager::levelCountAfterShopClickSaveKey == Keys::levelCountAfterShopClick.name);

namespace {

// An item whose asset reference is missing has no save name: say which item, and leave the
// inventory alone rather than file it under a made-up name.
const ItemSOBase* AssetOf(const ShopItemBase& item, std::string_view operation) {
    if (item.itemSO) return item.itemSO.get();
    engine::Debug::LogError(fmt::format("{}: shop item \"{}\" has no item asset", operation, item.itemName));
    return nullptr;
}

}  // namespace

void SaveManager::Load() {
    // The `Save::` is needed: inside the class a plain Load finds this method and hides the key
    // reader. Absent keys give their defaults, so a first run starts with empty maps.
    savedWeaponsForCharacters = Save::Load(Keys::savedWeaponsForCharacters);
    rareCharOfferPercentage = Save::Load(Keys::rareCharOfferPercentage);
    isFirstRareUnlocked = Save::Load(Keys::isFirstRareUnlocked);
    isSecondRareUnlocked = Save::Load(Keys::isSecondRareUnlocked);
    isThirdRareUnlocked = Save::Load(Keys::isThirdRareUnlocked);
    savedPets = Save::Load(Keys::savedPets);
    boughtItems = Save::Load(Keys::boughtItems);
    levelCountAfterShopClick = Save::Load(Keys::levelCountAfterShopClick);
}

void SaveManager::SaveBoughtItems() { Store(Keys::boughtItems, boughtItems); }

// try_emplace leaves a category that is already there untouched, items included.
void SaveManager::EnsureBoughtItemsHasCategory(ItemCategory itemCategory) { boughtItems.try_emplace(itemCategory); }

bool SaveManager::IsShopItemBought(const ShopItemBase& shopItemBase) {
    EnsureBoughtItemsHasCategory(shopItemBase.itemCategory);
    // Unlike the calls that go through AssetOf, this one answers without logging an error.
    if (!shopItemBase.itemSO) return false;
    const auto& inner = boughtItems[shopItemBase.itemCategory];
    // Presence alone decides, so an item that was bought and later unequipped still counts.
    return inner.find(shopItemBase.itemSO->GetSaveName()) != inner.end();
}

void SaveManager::SaveItemState(const ShopItemBase& shopItem, ItemState itemState) {
    EnsureBoughtItemsHasCategory(shopItem.itemCategory);
    // The asset is tested before the pets are touched; otherwise an item without one would unequip
    // the current pet and put nothing in its place.
    const ItemSOBase* asset = AssetOf(shopItem, "SaveItemState");
    if (!asset) return;
    // Keeps at most one pet equipped: with A equipped, saving B as Equipped leaves A Unequipped.
    // It runs for whatever state a pet is given, and it stores the inventory itself, so a pet
    // change makes two writes.
    if (shopItem.itemCategory == ItemCategory::Pet) UnequipPets();
    boughtItems[shopItem.itemCategory][asset->GetSaveName()] = itemState;
    SaveBoughtItems();
}

void SaveManager::UnequipPets() {
    // find avoids creating an empty Pet category just to loop over it.
    if (auto it = boughtItems.find(ItemCategory::Pet); it != boughtItems.end())
        for (auto& [name, state] : it->second) state = ItemState::Unequipped;
    SaveBoughtItems();
}

ItemState SaveManager::GetItemState(const ShopItemBase& shopItem) {
    EnsureBoughtItemsHasCategory(shopItem.itemCategory);
    const ItemSOBase* asset = AssetOf(shopItem, "GetItemState");
    if (!asset) return ItemState::NotBought;
    const auto& inner = boughtItems[shopItem.itemCategory];
    const auto it = inner.find(asset->GetSaveName());
    return it == inner.end() ? ItemState::NotBought : it->second;
}

void SaveManager::UnequipItem(const ShopItemBase& shopItem) {
    EnsureBoughtItemsHasCategory(shopItem.itemCategory);
    // The assignment creates an entry if there was none, and IsShopItemBought would then report
    // the item as bought, so call this for owned items. The change reaches the store with the next
    // call that saves the inventory.
    if (const ItemSOBase* asset = AssetOf(shopItem, "UnequipItem"))
        boughtItems[shopItem.itemCategory][asset->GetSaveName()] = ItemState::Unequipped;
}

ItemState SaveManager::GetWeaponState(const WeaponSO& weaponSO) {
    EnsureBoughtItemsHasCategory(ItemCategory::Weapon);
    const std::string saveName = weaponSO.GetSaveName();
    const auto& weapons = boughtItems[ItemCategory::Weapon];
    const auto entry = weapons.find(saveName);
    // Leaving here keeps weapons nobody bought from reaching the shop lookup and its warning.
    if (entry == weapons.end()) return ItemState::NotBought;
    if (const auto item = ShopManager::I().GetShopItemFromSaveName(saveName)) return GetItemState(*item);
    // Every entry is written through a shop item, so the shop should hold one; without it the
    // saved state still answers.
    engine::Debug::LogWarning(fmt::format("No shop item for the saved weapon {}", saveName));
    return entry->second;
}

bool SaveManager::IsWeaponEquipped(const WeaponSO& weaponSO) { return GetWeaponState(weaponSO) == ItemState::Equipped; }

std::shared_ptr<WeaponSO> SaveManager::GetEquippedWeaponForCharacter(const CharacterSO* characterSO) {
    if (!characterSO) return nullptr;
    // The character type is compared first, so weapons of other characters cost no state lookup.
    // If two matching weapons are equipped, catalogue order decides.
    for (const auto& weapon : WeaponManager::I().weapons)
        if (weapon && weapon->characterType == characterSO->type && GetWeaponState(*weapon) == ItemState::Equipped)
            return weapon;
    return nullptr;
}

void SaveManager::SavePetClaimed(PetType petType) {
    // Flags of pets claimed earlier stay true: after claiming A and then B both are claimed, while
    // "inUsePet" names only B.
    savedPets[petType] = true;
    Store(Keys::savedPets, savedPets);
    SaveInUsePet(petType);
}

void SaveManager::SaveInUsePet(PetType petType) { Store(Keys::inUsePet, petType); }

bool SaveManager::HasAnyPet() const {
    // An entry may hold false, so the values are tested and not just whether the map is empty.
    for (const auto& [type, inUse] : savedPets)
        if (inUse) return true;
    return false;
}

void SaveManager::MakePetsNotEquipped() {
    // LoadPetClaimed answers false for every pet after this, until one is claimed again.
    savedPets.clear();
    Store(Keys::savedPets, savedPets);
}

bool SaveManager::LoadPetClaimed(PetType petType) const {
    const auto it = savedPets.find(petType);
    return it != savedPets.end() && it->second;
}

PetType SaveManager::LoadInUsePet() const {
    // Goes to the store and not to the `inUsePet` field, which SaveInUsePet doesn't update.
    if (!Exists(Keys::inUsePet)) return PetType::Normal;
    return Save::Load(Keys::inUsePet);
}

// Stored as given, without clamping. The value is a fraction despite the name: a quarter is 0.25,
// not 25.
void SaveManager::SaveRareCharPercentage(float percentage) { Store(Keys::rareCharOfferPercentage, percentage); }
void SaveManager::ResetRareCharPercentage() { Store(Keys::rareCharOfferPercentage, 0.0f); }

void SaveManager::SaveFirstRareUnlocked(bool saveState) { Store(Keys::isFirstRareUnlocked, saveState); }
void SaveManager::SaveSecondRareUnlocked(bool saveState) { Store(Keys::isSecondRareUnlocked, saveState); }
void SaveManager::SaveThirdRareUnlocked(bool saveState) { Store(Keys::isThirdRareUnlocked, saveState); }
void SaveManager::SaveFourthRareUnlocked(bool saveState) { Store(Keys::isFourthRareUnlocked, saveState); }
void SaveManager::SaveFifthRareUnlocked(bool saveState) { Store(Keys::isFifthRareUnlocked, saveState); }
void SaveManager::SaveSixthRareUnlocked(bool saveState) { Store(Keys::isSixthRareUnlocked, saveState); }

void SaveManager::SetLevelCountAfterShopClick(int count) {
    // Field and store change together, so code reading the field directly sees the same count as
    // GetLevelCountAfterShopClick.
    levelCountAfterShopClick = count;
    Store(Keys::levelCountAfterShopClick, count);
}

int SaveManager::GetLevelCountAfterShopClick() {
    levelCountAfterShopClick = Save::Load(Keys::levelCountAfterShopClick);
    return levelCountAfterShopClick;
}

void SaveManager::InvokeQuitSave() {
    if (onQuitSave->HasListeners()) onQuitSave->Invoke();
}

void SaveManager::OnApplicationPause(bool paused) {
    // Resuming calls this with false and saves nothing. A run that is paused and later quits
    // raises the hook twice, so listeners must cope with repeated calls.
    if (paused) InvokeQuitSave();
}

void SaveManager::OnApplicationQuit() { InvokeQuitSave(); }

}  // namespace Save

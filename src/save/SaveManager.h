#pragma once
// The saved inventory: which shop items are bought and equipped, which pets are in use, the rare
// characters' progress and flags, and the levels since the last shop visit. It reads the inventory
// from the save store when it is created and writes every change through at once.
//
// Scene fields: none. Place it first in every level scene: the upgrade manager, the year manager and
// the bodies read it while they are created.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "combat/WeaponType.h"
#include "evolution/Character.h"
#include "framework/Singleton.h"
#include "meta/ShopItemBase.h"
#include "pets/PetType.h"
#include "platform/AppStatic.h"
#include "platform/Delegate.h"

class CharacterSO;
class WeaponSO;

namespace Save {

class SaveManager final : public Tarnwick::Core::Singleton<SaveManager> {
  public:
    static constexpr std::string_view SavedWeaponsForCharactersSaveKey = "savedWeaponsForCharacters";
    static constexpr std::string_view rareCharOfferPercentageSaveKey = "rareCharOfferPercentage";
    static constexpr std::string_view savedPetsSaveKey = "savedPets";
    static constexpr std::string_view inUsePetSaveKey = "inUsePet";
    static constexpr std::string_view boughtItemSaveName = "boughtItems";
    static constexpr std::string_view levelCountAfterShopClickSaveKey = "levelCountAfterShopClick";

    // Last-moment save hook: invoked when the application quits or is paused.
    static inline engine::AppStatic<engine::Delegate<void()>> onQuitSave;

    // Weapon remembered per character type; loaded, never written by the game.
    std::map<Character::CharacterType, WeaponType> savedWeaponsForCharacters;
    // Pets in use: true = that pet is active.
    std::map<PetType, bool> savedPets;
    // Category -> item save name -> state; an item without an entry is NotBought.
    std::map<ItemCategory, std::map<std::string, ItemState>> boughtItems;
    // Kept at Normal: the pet in use is read from and written to the store directly.
    PetType inUsePet = PetType::Normal;
    // The first three rare flags as loaded at creation (not refreshed by later saves).
    bool isFirstRareUnlocked = false;
    bool isSecondRareUnlocked = false;
    bool isThirdRareUnlocked = false;
    // Rare-character progress as loaded at creation, a fraction from 0 to 1.
    float rareCharOfferPercentage = 0;
    int levelCountAfterShopClick = 0;

    // Adds an empty map for the category if it has none (in memory only).
    void EnsureBoughtItemsHasCategory(ItemCategory itemCategory);
    // True when the item has an entry in any state; false when its asset is missing.
    bool IsShopItemBought(const ShopItemBase& shopItemBase);
    // Sets the item's state and saves the inventory. Equipping a pet first unequips every pet.
    void SaveItemState(const ShopItemBase& shopItem, ItemState itemState);
    // Every pet entry becomes Unequipped; saves the inventory.
    void UnequipPets();
    ItemState GetItemState(const ShopItemBase& shopItem);
    // In memory only.
    void UnequipItem(const ShopItemBase& shopItem);
    // The shop state of a weapon; NotBought without an entry under its save name.
    ItemState GetWeaponState(const WeaponSO& weaponSO);
    bool IsWeaponEquipped(const WeaponSO& weaponSO);
    // The first weapon of the catalogue made for the character whose shop state is Equipped; none for
    // a missing character or when no such weapon is equipped.
    std::shared_ptr<WeaponSO> GetEquippedWeaponForCharacter(const CharacterSO* characterSO);

    // Marks the pet in use (saved) and makes it the saved "inUsePet".
    void SavePetClaimed(PetType petType);
    void SaveInUsePet(PetType petType);
    bool HasAnyPet() const;
    // Empties the pets in use (saved); "inUsePet" stays.
    void MakePetsNotEquipped();
    bool LoadPetClaimed(PetType petType) const;
    // The saved pet in use; Normal when none is saved.
    PetType LoadInUsePet() const;

    // Save the rare-character progress; the field keeps its value from creation.
    void SaveRareCharPercentage(float percentage);
    void ResetRareCharPercentage();
    // Save the unlock flag of rare character 0 ... 5; no field changes.
    void SaveFirstRareUnlocked(bool saveState);
    void SaveSecondRareUnlocked(bool saveState);
    void SaveThirdRareUnlocked(bool saveState);
    void SaveFourthRareUnlocked(bool saveState);
    void SaveFifthRareUnlocked(bool saveState);
    void SaveSixthRareUnlocked(bool saveState);

    void SetLevelCountAfterShopClick(int count);
    // Reads the saved counter into the field and returns it.
    int GetLevelCountAfterShopClick();

  protected:
    void Awake() override { Load(); }
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void Load();
    void SaveBoughtItems();
    static void InvokeQuitSave();
};

}  // namespace Save

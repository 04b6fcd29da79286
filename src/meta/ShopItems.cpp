#include "meta/ShopItems.h"

#include "combat/WeaponSO.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "evolution/Character.h"
#include "evolution/CharacterSO.h"
#include "evolution/YearManager.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "pets/PetObject.h"
#include "platform/Debug.h"
#include "save/SaveManager.h"

void AgeShopItem::EquipItem() { BodyManager::I().ChangeBodies(YearManager::I().currentAge); }

namespace {

// The shop's own entry for this weapon (the first item with its save name); the item itself when the
// shop lists none under that name.
const ShopItemBase& ShopEntryOf(const ShopItemBase& item) {
    if (item.itemSO)
        if (auto found = ShopManager::I().GetShopItemFromSaveName(item.itemSO->GetSaveName())) return *found;
    return item;
}

}  // namespace

void WeaponShopItem::EquipItem() {
    auto weapon = std::dynamic_pointer_cast<WeaponSO>(itemSO);
    if (!weapon) {
        engine::Debug::LogError("WeaponShopItem " + itemName + " holds no weapon");
        return;
    }
    // The shop entry may be a different object from this one; its state is what the inventory keys.
    Save::SaveManager::I().SaveItemState(ShopEntryOf(*this), ItemState::Equipped);
    BodyManager::I().ChangeWeaponForBody(weapon->characterType, weapon);
}

void WeaponShopItem::UnequipButton() {
    auto weapon = std::dynamic_pointer_cast<WeaponSO>(itemSO);
    if (!weapon) {
        engine::Debug::LogError("WeaponShopItem " + itemName + " holds no weapon");
        return;
    }
    Save::SaveManager::I().SaveItemState(ShopEntryOf(*this), ItemState::Unequipped);
    // Only a crowd of that character holds the weapon now; another crowd has nothing to give back.
    BodyManager& roster = BodyManager::I();
    if (Character* character = roster.GetCharacterByCharacterType(weapon->characterType))
        if (character->characterSO) roster.ChangeToDefaultWeapon(*character->characterSO);
}

void PetShopItem::EquipItem() {
    auto pet = std::dynamic_pointer_cast<PetObject>(itemSO);
    if (!pet) {
        engine::Debug::LogError("PetShopItem " + itemName + " holds no pet");
        return;
    }
    Save::SaveManager& save = Save::SaveManager::I();
    // One pet in use: the one equipped last.
    save.MakePetsNotEquipped();
    save.SavePetClaimed(pet->petType);
    Spawner::I().CheckPetBuy();
}

void PetShopItem::UnequipButton() { Save::SaveManager::I().MakePetsNotEquipped(); }

void RareShopItem::SetUnlocked(bool unlocked) {
    if (rareCharacterIndex < 0 || rareCharacterIndex >= 6) {
        engine::Debug::LogError("RareShopItem " + itemName + " names no rare character");
        return;
    }
    UpgradeManager::I().bonusAgeYearEnabled[static_cast<std::size_t>(rareCharacterIndex)] = unlocked;
    Save::SaveManager& save = Save::SaveManager::I();
    switch (rareCharacterIndex) {
        case 0:
            save.SaveFirstRareUnlocked(unlocked);
            break;
        case 1:
            save.SaveSecondRareUnlocked(unlocked);
            break;
        case 2:
            save.SaveThirdRareUnlocked(unlocked);
            break;
        case 3:
            save.SaveFourthRareUnlocked(unlocked);
            break;
        case 4:
            save.SaveFifthRareUnlocked(unlocked);
            break;
        default:
            save.SaveSixthRareUnlocked(unlocked);
            break;
    }
    BodyManager::I().ChangeBodies(YearManager::I().currentAge);
}

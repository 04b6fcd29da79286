#pragma once
// The four kinds of shop item and what equipping each does: an age's skin pack re-dresses the crowd, a
// weapon arms its character, a pet joins the crowd, a rare character opens its bonus age.
#include "meta/ShopItemBase.h"

class AgeShopItem : public ShopItemBase {
  public:
    // The crowd takes the skins that are now equipped.
    void EquipItem() override;
    void UnequipButton() override { EquipItem(); }
};

class WeaponShopItem : public ShopItemBase {
  public:
    // Saves the weapon Equipped and arms its character; the character's other weapons keep their state.
    void EquipItem() override;
    // Saves it Unequipped and gives its character the default weapon back.
    void UnequipButton() override;
};

class PetShopItem : public ShopItemBase {
  public:
    // The pet goes into use (and every other pet out of it) and joins the crowd.
    void EquipItem() override;
    void UnequipButton() override;
};

class RareShopItem : public ShopItemBase {
  public:
    int rareCharacterIndex = 0;  // 0 to 5

    // Opens (or closes) the bonus age of rare character `rareCharacterIndex` and saves its flag.
    void EquipItem() override { SetUnlocked(true); }
    void UnequipButton() override { SetUnlocked(false); }

  private:
    void SetUnlocked(bool unlocked);
};

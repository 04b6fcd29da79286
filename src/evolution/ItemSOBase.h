#pragma once
// Base of every data asset the shop sells (characters, weapons, skin packs, pets). Its save name keys
// the item in the saved inventory and in the shop.
#include <string>
#include <string_view>

class ItemSOBase {
  public:
    virtual ~ItemSOBase() = default;

    // The asset's own name ("Bow").
    std::string name;

    // "<asset type>_<asset name>", e.g. "WeaponSO_Bow".
    std::string GetSaveName() const { return std::string(TypeName()) + "_" + name; }
    // The asset's class name ("WeaponSO", "CharacterSO", "PetObject", "SkinPackObject").
    virtual std::string_view TypeName() const = 0;
};

#pragma once
// The shop's catalogue (assets/catalogue/shop.json): the upgrade prices by level and the items of the
// shop's four tabs with their level requirements and their models. Read and checked with the other
// content before the first scene loads; docs/catalogue.md describes the file.
#include <memory>
#include <string>
#include <vector>

#include "meta/ShopItemBase.h"
#include "platform/Math.h"

namespace content {

struct UpgradePricesDef {
    std::vector<int> year, count, rate, damage;
    std::vector<float> income;
};

// One item of a tab. `asset` names what it stands for: a skin pack (Age), a weapon (Weapon), a pet
// type (Pet) or a rare character's name (Rare, whose index is `rareCharacterIndex`).
struct ShopItemDef {
    std::string name;
    ItemCategory category = ItemCategory::Age;
    std::string asset;
    int levelNeed = 1;
    int rareCharacterIndex = 0;
    // The model on the display platform: "figure" (a character), or a primitive shape with its size.
    std::string model = "figure";
    engine::Vector3 size{1, 1, 1};
    engine::Color colour{1, 1, 1, 1};
    engine::Color accent{0.3f, 0.3f, 0.3f, 1};
};

struct ShopCatalogue {
    UpgradePricesDef prices;
    // By tab, in the shop's order: Age, Weapon, Pet, Rare.
    std::vector<ShopItemDef> tabs[4];
};

// Parses shop.json. Throws ContentError naming the file and member.
std::shared_ptr<const ShopCatalogue> ParseShopCatalogue(const std::string& text, const std::string& origin);

struct Catalogue;
// Every item's asset must be in the catalogue (skin packs, weapons, rare characters from
// FirstBonusAge on, in their order). Throws ContentError naming shop.json's member.
void CheckShopAssets(const ShopCatalogue& shop, const Catalogue& catalogue, const std::string& origin);

// The shop catalogue the level scenes are built from: the last one set; an empty one before any.
const ShopCatalogue& ActiveShopCatalogue();
void SetActiveShopCatalogue(std::shared_ptr<const ShopCatalogue> catalogue);

// The shop's tab index of a category (Age 0, Weapon 1, Pet 2, Rare 3).
int ShopTabIndex(ItemCategory category);

}  // namespace content

#pragma once
// A shop item (data asset) and the two enums of the saved inventory: the item's category (the tab it
// sits in) and its state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "evolution/ItemSOBase.h"

// Names double as the tab type strings and analytics text.
enum class ItemCategory : std::int32_t { Pet = 0, Weapon = 1, Age = 2, Rare = 3 };

enum class ItemState : std::int32_t {
    Equipped = 0,    // owned and in use
    Unequipped = 1,  // owned, not in use
    NotBought = 2,   // not owned; also the answer for an item without a saved entry
};

// Declared for the assets; nothing reads it.
enum class ItemType : std::int32_t {};

class ShopItemBase {
  public:
    virtual ~ShopItemBase() = default;

    std::string itemName;
    ItemType itemType{};
    ItemCategory itemCategory = ItemCategory::Pet;
    std::string itemSprite;  // the card picture
    bool isBought = false;   // not read: ownership lives in the saved inventory
    int levelNeed = 0;
    ItemState itemState = ItemState::Equipped;  // not read: the state lives in the saved inventory
    // What the item stands for; its save name keys the item in the saved inventory.
    std::shared_ptr<ItemSOBase> itemSO;

    virtual void EquipItem() {}
    virtual void UnequipButton() {}
};

namespace engine {
template <typename E>
struct EnumNames;
}

template <>
struct engine::EnumNames<ItemCategory> {
    static constexpr std::string_view type = "ItemCategory";
    static constexpr std::array<std::string_view, 4> names{"Pet", "Weapon", "Age", "Rare"};
};

template <>
struct engine::EnumNames<ItemState> {
    static constexpr std::string_view type = "ItemState";
    static constexpr std::array<std::string_view, 3> names{"Equipped", "Unequipped", "NotBought"};
};

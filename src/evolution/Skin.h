#pragma once
// Skins: another look for a character's body, sold in packs by the shop. A body shows a character's skin
// only while the shop has its pack equipped, and only the character's first skin counts.
//
// SkinManager scene fields: skinSOs (every skin), skinPackObjects (the packs the shop sells).
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "evolution/ItemSOBase.h"
#include "framework/Singleton.h"

class Character;
class CharacterSO;

class SkinSO {
  public:
    enum class SkinType : std::int32_t {
        LeafSkirt1 = 0,
        Viking1 = 1,
        Hoplite1 = 2,
        Indian1 = 3,
        Crossbowman1 = 4,
        Ninja1 = 5,
        Soldier1 = 6,
        Commander1 = 7,
        Mafia1 = 8,
        FlameThrower1 = 9,
        Gangster1 = 10,
        Psycho1 = 11,
        Swat1 = 12,
        ModernSoldier1 = 13,
        Scifi1 = 14,
    };

    std::string name;
    std::shared_ptr<CharacterSO> characterSO;  // the character it dresses
    engine::Ref<engine::GameObject> mesh;      // not used by code
    SkinType skinType = SkinType::LeafSkirt1;
};

// What the shop sells: a pack of skins.
class SkinPackObject : public ItemSOBase {
  public:
    std::vector<std::shared_ptr<SkinSO>> skinObjects;

    std::string_view TypeName() const override { return "SkinPackObject"; }
};

// On each skin model inside a body: the body model it replaces and its skin.
class Skin : public engine::Component {
  public:
    engine::Ref<Character> character;
    std::shared_ptr<SkinSO> skinSO;
};

class SkinManager final : public Tarnwick::Core::Singleton<SkinManager> {
  public:
    std::vector<std::shared_ptr<SkinSO>> skinSOs;
    std::vector<std::shared_ptr<SkinPackObject>> skinPackObjects;

    // The character's first skin when its pack is equipped; none otherwise.
    std::shared_ptr<SkinSO> GetSkinFromCharacter(const CharacterSO* characterSO) const;
    // Whether the first pack holding the skin is equipped in the shop. A skin in no pack, or a pack the
    // shop does not sell, is never equipped.
    bool IsSkinEquipped(const std::shared_ptr<SkinSO>& skinSO) const;
    std::shared_ptr<SkinSO> GetSkinSOByEnum(SkinSO::SkinType skinType) const;
};

namespace engine {
template <typename E>
struct EnumNames;
}

template <>
struct engine::EnumNames<SkinSO::SkinType> {
    static constexpr std::string_view type = "SkinSO.SkinType";
    // clang-format off
    static constexpr std::array<std::string_view, 15> names{
        "LeafSkirt1", "Viking1", "Hoplite1", "Indian1", "Crossbowman1", "Ninja1", "Soldier1", "Commander1",
        "Mafia1", "FlameThrower1", "Gangster1", "Psycho1", "Swat1", "ModernSoldier1", "Scifi1"};
    // clang-format on
};

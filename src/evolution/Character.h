/*
 * Links a body model to a shared character definition and gives each character type a fixed number
 * and a printable name. The numbers run from 0 without gaps, so a type's value is also its index
 * in the name table.
 */
#pragma once
// Marks a body model with its character definition.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/GameObject.h"

class CharacterSO;

class Character : public engine::Component {
  public:
    // A new type goes at the end, with its name added to the table below and the array size
    // raised; inserting one in the middle would shift the pairing.
    enum class CharacterType : std::int32_t {
        LeafSkirt = 0,
        Viking = 1,
        Hoplite = 2,
        Indian = 3,
        Crossbowman = 4,
        Ninja = 5,
        Soldier = 6,
        Commander = 7,
        Mafia = 8,
        FlameThrower = 9,
        Gangster = 10,
        Psycho = 11,
        Swat = 12,
        ModernSoldier = 13,
        Scifi = 14,
        Alien = 15,
        BonusWizard = 16,
        BonusStormTrooper = 17,
        BonusMafia = 18,
        BonusDracula = 19,
        BonusPharaoh = 20,
        BonusSchoolGirl = 21,
        Robot = 22,
        FutureSoldier = 23,
        Knight = 24,
        StarGirl = 25,
        Empty = 26,
    };

    std::shared_ptr<CharacterSO> characterSO;
};

namespace engine {
template <typename E>
struct EnumNames;
}

// Names are matched by position: Knight is 24 and names[24] is "Knight". A missing name still
// compiles and leaves an empty entry at the end.
template <>
struct engine::EnumNames<Character::CharacterType> {
    static constexpr std::string_view type = "Character.CharacterType";
    // clang-format off
    static constexpr std::array<std::string_view, 27> names{
        "LeafSkirt", "Viking", "Hoplite", "Indian", "Crossbowman", "Ninja", "Soldier",
        "Commander", "Mafia", "FlameThrower", "Gangster", "Psycho", "Swat", "ModernSoldier",
        "Scifi", "Alien", "BonusWizard", "BonusStormTrooper", "BonusMafia", "BonusDracula", "BonusPharaoh",
        "BonusSchoolGirl", "Robot", "FutureSoldier", "Knight", "StarGirl", "Empty"};
    // clang-format on
};

/*
 * Names the weapons and sound families as fixed numbers, and gives each enum a compile-time table
 * that turns a value into its text. The tables are plain arrays indexed by the enum's value, so
 * enum and table must change together and keep the same order.
 */
#pragma once
// Weapon identities and hit-sound families.
#include <array>
#include <cstdint>
#include <string_view>

// The values run from 0 to 34 without a gap, which lets them index the name table: Sword is 32 and
// names[32] is "Sword".
enum class WeaponType : std::int32_t {
    Stone = 0,
    StoneAxe = 1,
    Spear = 2,
    Shuriken = 3,
    Bow = 4,
    Rifle = 5,
    BonusWaterGun = 6,
    BonusLaserGun = 7,
    BonusMiniGun = 8,
    InvisibleGun = 9,
    Revolver = 10,
    Crossbow = 11,
    FlameThrower = 12,
    PowderRifle = 13,
    Shotgun = 14,
    Saw = 15,
    M16 = 16,
    Javelin = 17,
    ScifiRifle = 18,
    MageStaff = 19,
    TrooperGun = 20,
    M32 = 21,
    Rocket = 22,
    LaserPistol = 23,
    WaterBalloon = 24,
    PharoahScepter = 25,
    BonusHandGrande = 26,
    BonusThorHammer = 27,
    BonusUpgradedJavelin = 28,
    Hoop = 29,
    RobotLaser = 30,
    DraculaWeapon = 31,
    Sword = 32,
    Star = 33,
    BonusSilencerPistol = 34,
};

// Picks the hit sound a shot plays.
enum class WeaponSoundType : std::int32_t { Arrow = 0, Rifle = 1, Shotgun = 2, Laser = 3 };

namespace engine {
// Declared without a body, so using the names of an enum that has no specialization fails to
// compile.
template <typename E>
struct EnumNames;
}

// The array size is written out: a new weapon needs the size raised, and a name missing at the end
// would leave an empty text there.
template <>
struct engine::EnumNames<WeaponType> {
    static constexpr std::string_view type = "WeaponType";
    // clang-format off
    static constexpr std::array<std::string_view, 35> names{
        "Stone", "StoneAxe", "Spear", "Shuriken", "Bow", "Rifle", "BonusWaterGun",
        "BonusLaserGun", "BonusMiniGun", "InvisibleGun", "Revolver", "Crossbow", "FlameThrower", "PowderRifle",
        "Shotgun", "Saw", "M16", "Javelin", "ScifiRifle", "MageStaff", "TrooperGun",
        "M32", "Rocket", "LaserPistol", "WaterBalloon", "PharoahScepter", "BonusHandGrande", "BonusThorHammer",
        "BonusUpgradedJavelin", "Hoop", "RobotLaser", "DraculaWeapon", "Sword", "Star", "BonusSilencerPistol"};
    // clang-format on
};

template <>
struct engine::EnumNames<WeaponSoundType> {
    static constexpr std::string_view type = "WeaponSoundType";
    static constexpr std::array<std::string_view, 4> names{"Arrow", "Rifle", "Shotgun", "Laser"};
};

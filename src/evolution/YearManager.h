#pragma once
// The crowd's year and the age it decides: the age thresholds (with their remote overrides), the year
// arithmetic the gates call, and the age change with everything it sets off (bodies, event, sound,
// the year counter).
//
// Scene fields: year (the level's starting year), the thresholds and bonus ranges (defaults below),
// isFiringRandomized, randomizationPercentage, YearText (the on-screen counter, may be left empty).
// Create it after the save and upgrade managers: its creation reads the saved year upgrade and the
// unlocked bonus ages.
//
// Year arithmetic is done in 64 bits and saturates at the ends of the 32-bit range, so a run of
// multiply gates stops at 2147483647 (or -2147483648) instead of wrapping.
#include <array>
#include <cstdint>
#include <string_view>

#include "framework/Singleton.h"
#include "platform/Math.h"
#include "platform/Object.h"

class YearText;

class YearManager final : public utility::singleton::Singleton<YearManager> {
  public:
    enum class Age : std::int32_t {
        FirstAge = 0,
        SecondAge = 1,
        ThirdAge = 2,
        FourthAge = 3,
        FifthAge = 4,
        SixthAge = 5,
        SeventhAge = 6,
        EighthAge = 7,
        NinthAge = 8,
        TenthAge = 9,
        EleventhAge = 10,
        TwelfthAge = 11,
        ThirteenthAge = 12,
        FourteenthAge = 13,
        FifteenthAge = 14,
        SixteenthAge = 15,
        SeventeenthAge = 16,
        EighteenthAge = 17,
        NineteenthAge = 18,
        TwentiethAge = 19,
        FirstBonusAge = 20,
        SecondBonusAge = 21,
        ThirdBonusAge = 22,
        FourthBonusAge = 23,
        FifthBonusAge = 24,
        SixthBonusAge = 25,
    };

    // How a body fires (set per weapon, acted on by the body).
    enum class ShootingType : std::int32_t {
        Throw = 0,     // throwing animation; each release fires one straight shot
        Arrow = 1,     // one arrow per interval
        Shoot = 2,     // one straight shot per interval
        Shotgun = 3,   // a three-shot spread per interval
        LevelEnd = 4,  // transient: the level-end animation, then back to the weapon's own type
        Magic = 5,     // no shots from the shooting routine
        Idle = 6,      // no shots from the shooting routine
    };

    Age currentAge = Age::FirstAge;
    std::int32_t year = 0;

    // Lowest year of each ordinary age; every year below secondAgeYear is the first age.
    std::int32_t secondAgeYear = 100;
    std::int32_t thirdAgeYear = 200;
    std::int32_t fourthAgeYear = 300;
    std::int32_t fifthAgeYear = 400;
    std::int32_t sixthAgeYear = 500;
    std::int32_t seventhAgeYear = 600;
    std::int32_t eighthAgeYear = 700;
    std::int32_t ninthAgeYear = 800;
    std::int32_t tenthAgeYear = 900;
    std::int32_t eleventhAgeYear = 2600;
    std::int32_t twelfthAgeYear = 2700;
    std::int32_t thirteenthAgeYear = 2800;
    std::int32_t fourteenthAgeYear = 2900;
    std::int32_t fifteenthAgeYear = 3000;
    std::int32_t sixteenthAgeYear = 3500;
    std::int32_t seventeenthAgeYear = 3500;
    std::int32_t eighteenthAgeYear = 3500;
    std::int32_t nineteenthAgeYear = 3500;
    std::int32_t twentiethAgeYear = 3500;

    // Inclusive year range of each bonus age: x = first year, y = last year.
    engine::Vector2 firstBonusAgeYears{150, 250};
    engine::Vector2 secondBonusAgeYears{500, 600};
    engine::Vector2 thirdBonusAgeYears{1000, 1200};
    engine::Vector2 fourthBonusAgeYears{1000, 1200};
    engine::Vector2 fifthBonusAgeYears{1000, 1200};
    engine::Vector2 sixthBonusAgeYears{1000, 1200};

    // Read by the bodies: shorten shot intervals at random by up to randomizationPercentage percent.
    bool isFiringRandomized = false;
    float randomizationPercentage = 15;

    // The year counter to update; none leaves the year unshown.
    engine::Ref<::YearText> YearText;

    // The gates' year operations; each ends with SetAge.
    void IncreaseYear(int value);
    void DecreaseYear(int value);
    // On a negative year multiply divides and divide multiplies, so the year moves toward zero through
    // a multiply gate and away from it through a divide gate. An operand of 0 is not a gate value: the
    // year is left as it is (with a warning in the log) rather than divided by zero on one side of the
    // sign and zeroed on the other.
    void MultiplyYear(int value);
    void DivideYear(int value);
    // year + (year * value) / 100 on a year >= 0, year - (year * value) / 100 below 0: a positive
    // value always raises the year by that share of its magnitude, truncated toward zero.
    void PercentageYear(int value);

    // Recomputes the age; on a change rebuilds the bodies, sends "user_evolved_age" and raises the
    // up or down sound. Always updates the year counter.
    void SetAge();
    // The age of `currentYear` under the current thresholds and the unlocked bonus ages.
    Age GetAge(int currentYear) const;
    // "first-last" -> (first, last). A part that is not a decimal 32-bit integer gives 0; without a
    // '-' the whole text is the last year; an empty text gives (0, 0).
    static engine::Vector2 GetBonusAgeRange(std::string_view remoteString);
    // Refreshes every crowd body's animation state.
    void SetAnims();

  protected:
    void Awake() override;

  private:
    void GetRemoteData();
    // Stores a year computed in 64 bits, held to the 32-bit range.
    void SetYear(std::int64_t value);
    // The level number the age event carries: the saved one while the scene is being made, since
    // the level manager restores its count only after every object has woken.
    int EventLevel() const;
    bool waking_ = false;
};

namespace engine {
template <typename E>
struct EnumNames;
}

template <>
struct engine::EnumNames<YearManager::Age> {
    static constexpr std::string_view type = "YearManager.Age";
    static constexpr std::array<std::string_view, 26> names{
        "FirstAge",      "SecondAge",     "ThirdAge",      "FourthAge",      "FifthAge",       "SixthAge",
        "SeventhAge",    "EighthAge",     "NinthAge",      "TenthAge",       "EleventhAge",    "TwelfthAge",
        "ThirteenthAge", "FourteenthAge", "FifteenthAge",  "SixteenthAge",   "SeventeenthAge", "EighteenthAge",
        "NineteenthAge", "TwentiethAge",  "FirstBonusAge", "SecondBonusAge", "ThirdBonusAge",  "FourthBonusAge",
        "FifthBonusAge", "SixthBonusAge"};
};

template <>
struct engine::EnumNames<YearManager::ShootingType> {
    static constexpr std::string_view type = "YearManager.ShootingType";
    static constexpr std::array<std::string_view, 7> names{"Throw",    "Arrow", "Shoot", "Shotgun",
                                                           "LevelEnd", "Magic", "Idle"};
};

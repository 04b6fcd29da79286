/*
 * Keeps the crowd's year and derives its age from it. Each gate operation computes in 64 bits,
 * stores through SetYear and ends in SetAge, which asks GetAge for the age and, only when it
 * differs from currentAge, rebuilds the bodies, sends the event and raises the sound. Awake runs
 * the same path once, after adding the saved upgrades and loading the remote thresholds. GetAge
 * itself changes nothing, so it can be asked about years the crowd has not reached.
 */
#include "evolution/YearManager.h"

#include <limits>
#include <string>

#include <fmt/format.h>

#include "config/RemoteConfigData.h"
#include "evolution/BodyManager.h"
#include "evolution/YearText.h"
#include "framework/LevelManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "presentation/SoundManager.h"
#include "save/SaveKeys.h"

namespace {

// Held as 64-bit values so that comparisons, and kYearMax + 1 in the parser, cannot overflow.
constexpr std::int64_t kYearMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kYearMax = std::numeric_limits<std::int32_t>::max();

bool IsBlank(char c) {
    // The white space a number may carry around it: tab to carriage return, and space.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal 32-bit integer with optional white space around it and an optional leading sign; 0 for
// anything else (empty, other characters, out of range).
std::int32_t ParseInt32OrZero(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A sign with no digits after it counts as no number.
    if (text.empty()) return 0;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        magnitude = magnitude * 10 + (c - '0');
        // Lets 2147483648 through, one above the maximum, because "-2147483648" needs that
        // magnitude; the range check after the loop turns the unsigned form into 0.
        if (magnitude > kYearMax + 1) return 0;  // stays small enough to never overflow
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v < kYearMin || v > kYearMax) return 0;
    return static_cast<std::int32_t>(v);
}

// Both ends count: 150 and 250 are inside {150, 250}. A range whose first year is above its last
// holds no year.
bool InRange(engine::Vector2 range, int y) {
    const float f = static_cast<float>(y);
    return range.x <= f && f <= range.y;
}

}  // namespace

void YearManager::Awake() {
    const std::int64_t bonus = static_cast<std::int64_t>(UpgradeManager::I().GetRemoteYearUpgradeAmount()) *
                               Save::Load(Save::Keys::yearUpgradeLevel);
    // Uses SetYear rather than IncreaseYear, which would run SetAge before the remote thresholds
    // are loaded and could build bodies for the wrong age.
    SetYear(static_cast<std::int64_t>(year) + bonus);
    GetRemoteData();
    // Set only around this SetAge, so that an age event sent from it takes its level number from
    // the save.
    waking_ = true;
    SetAge();
    waking_ = false;
}

int YearManager::EventLevel() const {
    return waking_ ? Save::Load(Save::Keys::levelCount) : LevelManager::levelCount.get();
}

void YearManager::GetRemoteData() {
    const RemoteConfigData& remote = RemoteConfigData::I();
    // Without this record the scene's thresholds and ranges stay, and the rare character options
    // below are not read either.
    if (!remote.evolutionConfig) return;
    const EvolutionConfig& c = *remote.evolutionConfig;
    secondAgeYear = c.secondAgeYear;
    thirdAgeYear = c.thirdAgeYear;
    fourthAgeYear = c.fourthAgeYear;
    fifthAgeYear = c.fifthAgeYear;
    sixthAgeYear = c.sixthAgeYear;
    seventhAgeYear = c.seventhAgeYear;
    eighthAgeYear = c.eighthAgeYear;
    ninthAgeYear = c.ninthAgeYear;
    tenthAgeYear = c.tenthAgeYear;
    eleventhAgeYear = c.eleventhAgeYear;
    twelfthAgeYear = c.twelfthAgeYear;
    thirteenthAgeYear = c.thirteenthAgeYear;
    fourteenthAgeYear = c.fourteenthAgeYear;
    fifteenthAgeYear = c.fifteenthAgeYear;
    sixteenthAgeYear = c.sixteenthAgeYear;
    seventeenthAgeYear = c.seventeenthAgeYear;
    eighteenthAgeYear = c.eighteenthAgeYear;
    nineteenthAgeYear = c.nineteenthAgeYear;
    twentiethAgeYear = c.twentiethAgeYear;
    firstBonusAgeYears = c.firstBonusAgeYears;
    secondBonusAgeYears = c.secondBonusAgeYears;
    thirdBonusAgeYears = c.thirdBonusAgeYears;
    fourthBonusAgeYears = c.fourthBonusAgeYears;
    fifthBonusAgeYears = c.fifthBonusAgeYears;
    sixthBonusAgeYears = c.sixthBonusAgeYears;

    if (!remote.rareCharacterOptions) return;
    const RareCharacterOptions& r = *remote.rareCharacterOptions;
    // These run after the evolution record's ranges and replace all six; an empty text therefore
    // gives (0, 0) rather than keeping the earlier range.
    firstBonusAgeYears = GetBonusAgeRange(r.firstBonusAgeRange);
    secondBonusAgeYears = GetBonusAgeRange(r.secondBonusAgeRange);
    thirdBonusAgeYears = GetBonusAgeRange(r.thirdBonusAgeRange);
    fourthBonusAgeYears = GetBonusAgeRange(r.fourthBonusAgeRange);
    fifthBonusAgeYears = GetBonusAgeRange(r.fifthBonusAgeRange);
    sixthBonusAgeYears = GetBonusAgeRange(r.sixthBonusAgeRange);
}

engine::Vector2 YearManager::GetBonusAgeRange(std::string_view remoteString) {
    if (remoteString.empty()) return {0, 0};
    const std::size_t dash = remoteString.find('-');
    // Splits at the first '-': "150-250" gives (150, 250), while "250" has no first part and gives
    // (0, 250).
    const std::string_view first = dash == std::string_view::npos ? std::string_view{} : remoteString.substr(0, dash);
    const std::string_view last = dash == std::string_view::npos ? remoteString : remoteString.substr(dash + 1);
    return {static_cast<float>(ParseInt32OrZero(first)), static_cast<float>(ParseInt32OrZero(last))};
}

// Bonus ages are tried before ordinary ones. With the default thresholds, year 200 is
// FirstBonusAge when that age is unlocked and ThirdAge when it is not.
YearManager::Age YearManager::GetAge(int y) const {
    const auto& enabled = UpgradeManager::I().bonusAgeYearEnabled;
    // The higher bonus age wins where enabled ranges overlap.
    const std::pair<const engine::Vector2*, Age> bonus[] = {
        {&sixthBonusAgeYears, Age::SixthBonusAge},   {&fifthBonusAgeYears, Age::FifthBonusAge},
        {&fourthBonusAgeYears, Age::FourthBonusAge}, {&thirdBonusAgeYears, Age::ThirdBonusAge},
        {&secondBonusAgeYears, Age::SecondBonusAge}, {&firstBonusAgeYears, Age::FirstBonusAge},
    };
    for (const auto& [range, age] : bonus) {
        // Bonus ages are numbered from 20, so SixthBonusAge (25) reads flag 5.
        const auto flag = static_cast<std::size_t>(age) - static_cast<std::size_t>(Age::FirstBonusAge);
        if (InRange(*range, y) && enabled[flag]) return age;
    }
    // A threshold belongs to its own age.
    const std::pair<std::int32_t, Age> ordinary[] = {
        {twentiethAgeYear, Age::TwentiethAge},   {nineteenthAgeYear, Age::NineteenthAge},
        {eighteenthAgeYear, Age::EighteenthAge}, {seventeenthAgeYear, Age::SeventeenthAge},
        {sixteenthAgeYear, Age::SixteenthAge},   {fifteenthAgeYear, Age::FifteenthAge},
        {fourteenthAgeYear, Age::FourteenthAge}, {thirteenthAgeYear, Age::ThirteenthAge},
        {twelfthAgeYear, Age::TwelfthAge},       {eleventhAgeYear, Age::EleventhAge},
        {tenthAgeYear, Age::TenthAge},           {ninthAgeYear, Age::NinthAge},
        {eighthAgeYear, Age::EighthAge},         {seventhAgeYear, Age::SeventhAge},
        {sixthAgeYear, Age::SixthAge},           {fifthAgeYear, Age::FifthAge},
        {fourthAgeYear, Age::FourthAge},         {thirdAgeYear, Age::ThirdAge},
        {secondAgeYear, Age::SecondAge},
    };
    // The first threshold reached wins, so the table must run from the highest age down. Where
    // ages share a threshold the highest is chosen: at the default 3500, year 3500 is
    // TwentiethAge.
    for (const auto& [threshold, age] : ordinary)
        if (y >= threshold) return age;
    return Age::FirstAge;
}

// Clamps before narrowing, and leaves currentAge alone; callers must follow with SetAge.
void YearManager::SetYear(std::int64_t value) {
    year = static_cast<std::int32_t>(value < kYearMin ? kYearMin : value > kYearMax ? kYearMax : value);
}

void YearManager::IncreaseYear(int value) {
    SetYear(static_cast<std::int64_t>(year) + value);
    SetAge();
}

void YearManager::DecreaseYear(int value) {
    // Widening first keeps the subtraction exact even for a value of -2147483648, which has no
    // positive 32-bit counterpart.
    SetYear(static_cast<std::int64_t>(year) - value);
    SetAge();
}

void YearManager::MultiplyYear(int value) {
    if (value == 0) {
        engine::Debug::LogWarning(
            fmt::format("MultiplyYear: an operand of 0 is not a gate value; the year stays {}", year));
    } else {
        const std::int64_t y = year;
        // A value of 2 takes year 100 to 200 and year -100 to -50. The product of two 32-bit
        // numbers fits in 64 bits, so only SetYear limits it.
        SetYear(y >= 0 ? y * value : y / value);
    }
    SetAge();
}

void YearManager::DivideYear(int value) {
    if (value == 0) {
        engine::Debug::LogWarning(
            fmt::format("DivideYear: an operand of 0 is not a gate value; the year stays {}", year));
    } else {
        const std::int64_t y = year;
        // The mirror of MultiplyYear: a value of 2 takes year 100 to 50 and year -100 to -200.
        SetYear(y >= 0 ? y / value : y * value);
    }
    SetAge();
}

void YearManager::PercentageYear(int value) {
    const std::int64_t y = year;
    // The share carries the year's sign, hence the subtraction below zero: 10 percent takes 250 to
    // 275, and -250, whose share is -25, to -225.
    const std::int64_t share = (y * value) / 100;
    SetYear(y >= 0 ? y + share : y - share);
    SetAge();
}

void YearManager::SetAge() {
    // Saved before currentAge is overwritten, as both the change test and the sound's direction
    // need it.
    const Age oldAge = currentAge;
    currentAge = GetAge(year);
    if (currentAge != oldAge) {
        BodyManager& bodies = BodyManager::I();
        bodies.ChangeBodies(currentAge);
        // Comes after ChangeBodies so that the animation state is set on the rebuilt bodies.
        bodies.SetAnims();

        engine::EventParams params;
        // The enum number indexes the name table, so the table must keep the enum's order.
        params.Set("Age", std::string(engine::EnumNames<Age>::names[static_cast<std::size_t>(currentAge)]));
        engine::Analytics::Current().CustomEvent("user_evolved_age", EventLevel(), params);

        auto& sound = SoundManager::onchangeAge.get();
        // True means up. The comparison is by enum number, in which every bonus age ranks above
        // every ordinary one.
        if (sound.HasListeners()) sound.Invoke(static_cast<int>(currentAge) > static_cast<int>(oldAge));
    }
    if (::YearText* text = YearText.get()) text->UpdateYearText(year);
}

void YearManager::SetAnims() { BodyManager::I().SetAnims(); }

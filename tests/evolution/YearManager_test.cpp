// The year model: ages from years, bonus ages behind their flags, the year arithmetic (negative years,
// the 32-bit ends, a zero operand), the range strings and the remote overrides.
#include <gtest/gtest.h>

#include <climits>
#include <iomanip>
#include <ostream>
#include <string>

#include "EvolutionFixture.h"
#include "evolution/YearManager.h"
#include "platform/Debug.h"
#include "save/SaveKeys.h"

namespace {

using Age = YearManager::Age;
using evotest::EvolutionTest;

// The enumerator's value is the index into the name table, so a failed check prints an age's name
// instead of a number.
std::string Name(Age a) { return std::string(engine::EnumNames<Age>::names[static_cast<std::size_t>(a)]); }

// The pairs sit on both sides of a threshold: 99 is still the first age and 100 already the
// second. With the default thresholds the fifteenth age runs up to 3499 and 3500 goes straight to
// the twentieth, so the four ages between them do not appear here. INT_MIN and INT_MAX show that
// the lowest and highest ages have no outer limit.
TEST_F(EvolutionTest, OrdinaryAgesFromDefaultThresholdsWithTheThresholdInTheHigherAge) {
    YearManager& ym = MakeYearManager(0);
    const std::pair<int, Age> cases[] = {
        {INT_MIN, Age::FirstAge},  {-1, Age::FirstAge},       {0, Age::FirstAge},        {99, Age::FirstAge},
        {100, Age::SecondAge},     {199, Age::SecondAge},     {200, Age::ThirdAge},      {899, Age::NinthAge},
        {900, Age::TenthAge},      {2599, Age::TenthAge},     {2600, Age::EleventhAge},  {2999, Age::FourteenthAge},
        {3000, Age::FifteenthAge}, {3499, Age::FifteenthAge}, {3500, Age::TwentiethAge}, {INT_MAX, Age::TwentiethAge},
    };
    for (const auto& [year, age] : cases) EXPECT_EQ(Name(ym.GetAge(year)), Name(age)) << "year " << year;
}

// Giving the four ages rising thresholds of their own opens a band for each one. Year 3250 lies
// between 3200 and 3300 and so lands in the seventeenth age, while 3499, the fifteenth age by
// default, is now the nineteenth.
TEST_F(EvolutionTest, SixteenthToNineteenthAgesNeedDistinctThresholds) {
    YearManager& ym = MakeYearManager(0, [](YearManager& y) {
        y.sixteenthAgeYear = 3100;
        y.seventeenthAgeYear = 3200;
        y.eighteenthAgeYear = 3300;
        y.nineteenthAgeYear = 3400;
    });
    EXPECT_EQ(ym.GetAge(3099), Age::FifteenthAge);
    EXPECT_EQ(ym.GetAge(3100), Age::SixteenthAge);
    EXPECT_EQ(ym.GetAge(3250), Age::SeventeenthAge);
    EXPECT_EQ(ym.GetAge(3300), Age::EighteenthAge);
    EXPECT_EQ(ym.GetAge(3499), Age::NineteenthAge);
    EXPECT_EQ(ym.GetAge(3500), Age::TwentiethAge);
}

// The flags are switched on after the manager exists, so GetAge has to look at them on each call
// and not keep what it saw at creation. Inside the range 150 to 250 the bonus age hides two
// ordinary ages, the second from 150 and the third from 200. At 251 the ordinary thresholds decide
// again.
TEST_F(EvolutionTest, BonusAgesOnlyWithTheirFlagBothEndsInclusive) {
    YearManager& ym = MakeYearManager(0);
    EXPECT_EQ(ym.GetAge(150), Age::SecondAge) << "flag clear";
    EXPECT_EQ(ym.GetAge(1100), Age::TenthAge) << "third to sixth flags clear";

    EnableBonus({0});
    EXPECT_EQ(ym.GetAge(149), Age::SecondAge);
    EXPECT_EQ(ym.GetAge(150), Age::FirstBonusAge);
    EXPECT_EQ(ym.GetAge(250), Age::FirstBonusAge);
    EXPECT_EQ(ym.GetAge(251), Age::ThirdAge);
    EXPECT_EQ(ym.GetAge(550), Age::SixthAge) << "second flag still clear";

    EnableBonus({1});
    EXPECT_EQ(ym.GetAge(500), Age::SecondBonusAge);
    EXPECT_EQ(ym.GetAge(600), Age::SecondBonusAge);
}

// Year 1100 lies in the fourth bonus range and also in the sixth, so the result depends on which
// flags are set. Once the sixth is on it wins at 1000, 1100 and 1200. At 1201 no enabled range
// matches and the ordinary tenth age returns.
TEST_F(EvolutionTest, OverlappingEnabledBonusRangesGoToTheHigherBonusAge) {
    YearManager& ym = MakeYearManager(0);
    EnableBonus({3});
    EXPECT_EQ(ym.GetAge(1100), Age::FourthBonusAge);
    EnableBonus({2, 4, 5});
    EXPECT_EQ(ym.GetAge(1000), Age::SixthBonusAge);
    EXPECT_EQ(ym.GetAge(1100), Age::SixthBonusAge);
    EXPECT_EQ(ym.GetAge(1200), Age::SixthBonusAge);
    EXPECT_EQ(ym.GetAge(1201), Age::TenthAge);
}

// The range (0, 0) is a real range that holds the single year 0, not a mark for "no range". The
// flag is therefore what keeps year 0 in the first age: with it set, 0 becomes the first bonus age
// while 1 does not. The negative range includes its upper end -10 and leaves out -51.
TEST_F(EvolutionTest, NegativeAndZeroYearsReachABonusAgeOnlyThroughAnEnabledRange) {
    YearManager& ym = MakeYearManager(0, [](YearManager& y) {
        y.firstBonusAgeYears = YearManager::GetBonusAgeRange("0");  // (0, 0)
        y.secondBonusAgeYears = {-50, -10};
    });
    EXPECT_EQ(ym.GetAge(0), Age::FirstAge);
    EXPECT_EQ(ym.GetAge(-20), Age::FirstAge);
    EnableBonus({0, 1});
    EXPECT_EQ(ym.GetAge(0), Age::FirstBonusAge);
    EXPECT_EQ(ym.GetAge(1), Age::FirstAge);
    EXPECT_EQ(ym.GetAge(-10), Age::SecondBonusAge);
    EXPECT_EQ(ym.GetAge(-51), Age::FirstAge);
}

// The bounds keep their fractions: 150 is below 150.5 and stays in the second age, while 250 is
// below 250.5 and still counts. Cutting the bounds to whole numbers would wrongly let 150 in.
TEST_F(EvolutionTest, BonusRangesCompareAsFloats) {
    YearManager& ym = MakeYearManager(0, [](YearManager& y) { y.firstBonusAgeYears = {150.5f, 250.5f}; });
    EnableBonus({0});
    EXPECT_EQ(ym.GetAge(150), Age::SecondAge);
    EXPECT_EQ(ym.GetAge(151), Age::FirstBonusAge);
    EXPECT_EQ(ym.GetAge(250), Age::FirstBonusAge);
}

// The order must match the words in PrintTo, which uses the enumerator's value as an index.
enum class Op { Increase, Decrease, Multiply, Divide, Percentage };

// One row of the table: the year before the operation, the operation with its operand, and the
// year it must leave.
struct ArithmeticCase {
    int start;
    Op op;
    int value;
    int expected;
};

// GoogleTest finds this overload through the namespace of ArithmeticCase and uses it to describe a
// failing row, for example "100 times 3 gives 300".
void PrintTo(const ArithmeticCase& c, std::ostream* os) {
    static constexpr const char* kOps[] = {"plus", "minus", "times", "over", "percent"};
    *os << c.start << " " << kOps[static_cast<int>(c.op)] << " " << c.value << " gives " << c.expected;
}

class YearArithmeticTest : public EvolutionTest, public testing::WithParamInterface<ArithmeticCase> {};

TEST_P(YearArithmeticTest, GivesTheYearAndTheMatchingAge) {
    const ArithmeticCase c = GetParam();
    YearManager& ym = MakeYearManager(0);
    // The year is written directly, so currentAge still belongs to year 0 until the operation
    // runs. That makes the age check below meaningful: 1000 raised by 10 percent gives 1100, and
    // currentAge must have moved from the first age to the tenth.
    ym.year = c.start;
    switch (c.op) {
        case Op::Increase:
            ym.IncreaseYear(c.value);
            break;
        case Op::Decrease:
            ym.DecreaseYear(c.value);
            break;
        case Op::Multiply:
            ym.MultiplyYear(c.value);
            break;
        case Op::Divide:
            ym.DivideYear(c.value);
            break;
        case Op::Percentage:
            ym.PercentageYear(c.value);
            break;
    }
    EXPECT_EQ(ym.year, c.expected);
    EXPECT_EQ(ym.currentAge, ym.GetAge(c.expected)) << "each operation ends with SetAge";
}

// Fractions are dropped: 100 over 3 gives 33, and -301 times 2 is -301 / 2 = -150.5, which becomes
// -150. For percentages the share is cut before it is added: 10 percent of 999 is 99, giving 1098,
// and -999 + 99 gives -900, where cutting the final -899.1 would give -899. The limit rows need a
// wider intermediate: 0 minus INT_MIN is 2147483648, one more than an int holds, and -1000000000
// over 3 means -3000000000, which stops at INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Table, YearArithmeticTest,
    testing::Values(
        // Ordinary years.
        ArithmeticCase{-20, Op::Increase, 150, 130}, ArithmeticCase{20, Op::Decrease, 50, -30},
        ArithmeticCase{100, Op::Multiply, 3, 300}, ArithmeticCase{100, Op::Divide, 3, 33},
        ArithmeticCase{1000, Op::Percentage, 10, 1100}, ArithmeticCase{999, Op::Percentage, 10, 1098},
        ArithmeticCase{1000, Op::Percentage, -10, 900}, ArithmeticCase{0, Op::Multiply, 5, 0},
        // Negative years: multiply moves toward zero, divide away from it, a positive percentage raises.
        ArithmeticCase{-300, Op::Multiply, 2, -150}, ArithmeticCase{-301, Op::Multiply, 2, -150},
        ArithmeticCase{-300, Op::Divide, 2, -600}, ArithmeticCase{-1, Op::Divide, 2, -2},
        ArithmeticCase{-1000, Op::Percentage, 10, -900}, ArithmeticCase{-999, Op::Percentage, 10, -900},
        ArithmeticCase{-1000, Op::Percentage, -10, -1100},
        // The 32-bit ends hold instead of wrapping.
        ArithmeticCase{INT_MAX, Op::Increase, 1, INT_MAX}, ArithmeticCase{INT_MIN, Op::Decrease, 1, INT_MIN},
        ArithmeticCase{INT_MIN, Op::Increase, INT_MIN, INT_MIN}, ArithmeticCase{0, Op::Decrease, INT_MIN, INT_MAX},
        ArithmeticCase{2000000000, Op::Multiply, 2, INT_MAX}, ArithmeticCase{2000000000, Op::Multiply, -2, INT_MIN},
        ArithmeticCase{INT_MIN, Op::Multiply, -1, INT_MAX}, ArithmeticCase{-1000000000, Op::Divide, 3, INT_MIN},
        ArithmeticCase{INT_MIN, Op::Divide, -1, INT_MAX}, ArithmeticCase{2000000000, Op::Percentage, 100, INT_MAX},
        ArithmeticCase{INT_MAX, Op::Percentage, INT_MAX, INT_MAX},
        // An operand of 0 leaves the year as it is, on both sides of zero.
        ArithmeticCase{500, Op::Multiply, 0, 500}, ArithmeticCase{-300, Op::Multiply, 0, -300},
        ArithmeticCase{300, Op::Divide, 0, 300}, ArithmeticCase{-300, Op::Divide, 0, -300}));

TEST_F(EvolutionTest, AZeroOperandIsLoggedAsAWarning) {
    YearManager& ym = MakeYearManager(250);
    // Clearing the log after creation ensures that the message found below comes from DivideYear.
    // The text carries the unchanged year, so it has to match the 250 set above.
    engine::Debug::ClearCaptured();
    ym.DivideYear(0);
    EXPECT_EQ(ym.year, 250);
    EXPECT_TRUE(engine::Debug::Contains("DivideYear: an operand of 0 is not a gate value; the year stays 250"));
}

// The first dash separates the two years, even at the start of the text, so "-250" is (0, 250) and
// the second dash in "150--250" is a minus sign. A text without a dash gives the last year alone.
// Each side is read separately and becomes 0 if it is not a whole int: "250-300", "1.5", "1 5" and
// 2147483648 all fail, without spoiling the other side. Outer blanks and a leading plus are
// accepted.
TEST_F(EvolutionTest, RangeStringsParseIntoFirstAndLastYear) {
    const std::tuple<std::string, float, float> cases[] = {
        {"150-250", 150, 250},
        {"300", 0, 300},
        {"0", 0, 0},
        {"", 0, 0},
        {"abc-250", 0, 250},
        {"150-abc", 150, 0},
        {"-250", 0, 250},
        {" 150 - 250\t", 150, 250},
        {"+150-+250", 150, 250},
        {"150--250", 150, -250},
        {"150-", 150, 0},
        {"150-250-300", 150, 0},
        {"1.5-2", 0, 2},
        {"1 5-2", 0, 2},
        {"99999999999-5", 0, 5},
        {"2147483647-2147483648", 2147483647.0f, 0},
    };
    // Exact comparison works here because both sides are whole numbers converted to float in the
    // same way, even where 2147483647 is rounded.
    for (const auto& [text, first, last] : cases) {
        const engine::Vector2 r = YearManager::GetBonusAgeRange(text);
        EXPECT_EQ(r.x, first) << '"' << text << '"';
        EXPECT_EQ(r.y, last) << '"' << text << '"';
    }
}

TEST_F(EvolutionTest, RemoteThresholdsAndRangesReplaceTheSceneValuesBeforeTheFirstAge) {
    // secondAgeYear 120, thirdAgeYear 130, ..., twentiethAgeYear 300.
    const char* names[] = {"second",      "third",      "fourth",     "fifth",     "sixth",
                           "seventh",     "eighth",     "ninth",      "tenth",     "eleventh",
                           "twelfth",     "thirteenth", "fourteenth", "fifteenth", "sixteenth",
                           "seventeenth", "eighteenth", "nineteenth", "twentieth"};
    std::string json = "{";
    // The index gives each threshold its value, from 120 at i = 0 to 120 + 10 * 18 = 300 at i =
    // 18. Each entry ends with a comma because the bonus ranges are appended next.
    for (int i = 0; i < 19; ++i)
        json += "\"" + std::string(names[i]) + "AgeYear\": " + std::to_string(120 + 10 * i) + ", ";
    json += R"("firstBonusAgeYears": {"x": 10, "y": 20}, "sixthBonusAgeYears": {"x": 1, "y": 2}})";
    SetRemote("EvolutionConfig-v2-15", json);
    // The scene value 105 would put year 110 in the second age. Finding the first age and no
    // evolution event shows that the remote 120 was in place before the age was first worked out.
    YearManager& ym = MakeYearManager(110, [](YearManager& y) { y.secondAgeYear = 105; });
    EXPECT_EQ(ym.secondAgeYear, 120);
    EXPECT_EQ(ym.thirdAgeYear, 130);
    EXPECT_EQ(ym.twentiethAgeYear, 300);
    EXPECT_EQ(ym.firstBonusAgeYears, (engine::Vector2{10, 20}));
    EXPECT_EQ(ym.secondBonusAgeYears, (engine::Vector2{0, 0})) << "a range the record leaves out is (0, 0)";
    EXPECT_EQ(ym.sixthBonusAgeYears, (engine::Vector2{1, 2}));
    EXPECT_EQ(ym.currentAge, Age::FirstAge) << "110 is below the remote second-age year";
    EXPECT_TRUE(EventsNamed("user_evolved_age").empty());
    // The nineteenth threshold is 290 and the twentieth 300, so 295 falls between them.
    EXPECT_EQ(ym.GetAge(295), Age::NineteenthAge);
}

// Year 50 is below the second threshold of 120 and still ends in the twentieth age. The highest
// threshold reached decides, so a lower one that is not reached does not stop the search.
TEST_F(EvolutionTest, ARemoteRecordThatLeavesThresholdsOutZeroesThem) {
    SetRemote("EvolutionConfig-v2-15", R"({"secondAgeYear": 120})");
    YearManager& ym = MakeYearManager(50);
    EXPECT_EQ(ym.thirdAgeYear, 0);
    EXPECT_EQ(ym.currentAge, Age::TwentiethAge) << "every later threshold is 0, so 50 is in the twentieth age";
}

// A range string replaces the remote range even when it cannot be read: "x" parses to (0, 0),
// which overwrites (30, 40). The same holds for a string the record does not contain.
TEST_F(EvolutionTest, RangeStringsOverrideTheRemoteRangesWhateverTheyHold) {
    SetRemote("EvolutionConfig-v2-15", R"({"firstBonusAgeYears": {"x": 10, "y": 20},
                                          "secondBonusAgeYears": {"x": 30, "y": 40}})");
    SetRemote("RareCharacterOptions-v2-15", R"({"firstBonusAgeRange": "150-250", "secondBonusAgeRange": "x",
                                               "sixthBonusAgeRange": "7-9"})");
    YearManager& ym = MakeYearManager(0);
    EXPECT_EQ(ym.firstBonusAgeYears, (engine::Vector2{150, 250}));
    EXPECT_EQ(ym.secondBonusAgeYears, (engine::Vector2{0, 0}));
    EXPECT_EQ(ym.thirdBonusAgeYears, (engine::Vector2{0, 0})) << "an absent string is empty";
    EXPECT_EQ(ym.sixthBonusAgeYears, (engine::Vector2{7, 9}));
}

// The range "1-2" has no effect without the evolution record: the first bonus range keeps its
// default 150 to 250, and the threshold set in the scene stays too.
TEST_F(EvolutionTest, WithoutTheEvolutionRecordTheRangeStringsAreNotRead) {
    SetRemote("RareCharacterOptions-v2-15", R"({"firstBonusAgeRange": "1-2"})");
    YearManager& ym = MakeYearManager(0, [](YearManager& y) { y.thirdAgeYear = 250; });
    EXPECT_EQ(ym.firstBonusAgeYears, (engine::Vector2{150, 250}));
    EXPECT_EQ(ym.thirdAgeYear, 250);
}

// The saved level and the remote amount must be stored before the manager is created, since
// creation applies them: -100 + 3 * 60 = 80.
TEST_F(EvolutionTest, CreationAddsTheSavedYearUpgradesAtTheRemoteAmount) {
    Save::Store(Save::Keys::yearUpgradeLevel, 3);
    SetRemote("UpgradeConfig", R"({"yearUpgradeAmount": 60})");
    YearManager& ym = MakeYearManager(-100);
    EXPECT_EQ(ym.year, 80);
    EXPECT_EQ(ym.currentAge, Age::FirstAge);
}

// An amount of 0 counts as not set, so the result is 10 + 2 * 50 = 110 and not 10. The age is
// worked out from the raised year, which is past the second threshold of 100.
TEST_F(EvolutionTest, CreationFallsBackToFiftyYearsPerUpgrade) {
    Save::Store(Save::Keys::yearUpgradeLevel, 2);
    SetRemote("UpgradeConfig", R"({"yearUpgradeAmount": 0})");
    YearManager& ym = MakeYearManager(10);
    EXPECT_EQ(ym.year, 110);
    EXPECT_EQ(ym.currentAge, Age::SecondAge);
}

// The product alone is too large for 32 bits. If it wrapped, the year would be 705032714, a
// believable positive number, so the exact check against INT_MAX is needed.
TEST_F(EvolutionTest, CreationAtTheTopOfTheRangeSaturates) {
    Save::Store(Save::Keys::yearUpgradeLevel, 100000000);  // 50 years each: 5e9 years
    YearManager& ym = MakeYearManager(10);
    EXPECT_EQ(ym.year, INT_MAX);
}

// Year 200 is in the third age by the ordinary thresholds. The flag is saved before creation, so
// the very first currentAge is already the bonus age.
TEST_F(EvolutionTest, CreationSeesTheSavedRareFlags) {
    Save::Store(Save::Keys::isFirstRareUnlocked, true);
    YearManager& ym = MakeYearManager(200);
    EXPECT_EQ(ym.currentAge, Age::FirstBonusAge);
}

}  // namespace

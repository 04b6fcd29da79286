/*
 * Describes the remote records to the JSON reader. Each class carries a compile-time tuple,
 * fields, that pairs a JSON name with a pointer to the member it belongs to, so generic code can
 * walk a record without knowing its type. Records nest through vectors, and each element type
 * brings its own table. RemoteConfigData holds the top-level records as optionals, so a missing
 * record differs from one full of zeros. A new member needs a line in its table as well, since C++
 * gives generic code no other list of members.
 */
#pragma once
// The records stored as JSON under the remote keys. Each is plain data: a freshly made record has every
// number 0, every bool false, every text empty (no text) and every list empty. The JSON member names are
// the field names below, exactly.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/JsonRecord.h"
#include "platform/Math.h"

// One per-level switch of "LevelOptions".
class LevelConfig {
  public:
    // The level this switch is for; it is matched by value, so the entries may stand in any order
    // and leave gaps.
    int index = 0;
    // An entry left at false switches its level off, whereas a level without an entry is on.
    bool isEnabled = false;

    // Stands below the members because the initializer of a static member sees only what is
    // declared above it.
    static constexpr auto fields =
        std::tuple{engine::Field{"index", &LevelConfig::index}, engine::Field{"isEnabled", &LevelConfig::isEnabled}};
};

// "LevelOptions"
class LevelConfigRemoteData {
  public:
    // If two entries name the same index, the later one has no effect.
    std::vector<LevelConfig> levelConfigs;
    int levelToLoopFrom = 0;

    // The first entry naming `index` decides; a level that no entry names is enabled.
    bool CheckIsLevelEnabled(int index) const;

    // The pointer to the vector carries its element type, LevelConfig, which has a table of its
    // own.
    static constexpr auto fields =
        std::tuple{engine::Field{"levelConfigs", &LevelConfigRemoteData::levelConfigs},
                   engine::Field{"levelToLoopFrom", &LevelConfigRemoteData::levelToLoopFrom}};
};

// "EnemyMoneyDrop"
class EnemyMoneyDropConfig {
  public:
    // One number per enemy kind; the lists below repeat the same four kinds in the same order.
    float basic = 0;
    float basicArmored = 0;
    float big = 0;
    float rare = 0;
    // These four lists stay in the record: RemoteConfigData copies only the ExtraIncomePerLevel
    // lists into its dictionaries.
    std::vector<float> basicIncomeUpgradeAmounts;
    std::vector<float> basicArmoredIncomeUpgradeAmounts;
    std::vector<float> bigIncomeUpgradeAmounts;
    std::vector<float> rareIncomeUpgradeAmounts;
    // GetExtraIncomeLevelLists copies this list to EnemyType::Basic, and the three after it to
    // BasicArmored, Big and Rare.
    std::vector<float> basicExtraIncomePerLevel;
    std::vector<float> basicArmoredExtraIncomePerLevel;
    std::vector<float> bigExtraIncomePerLevel;
    std::vector<float> rareExtraIncomePerLevel;

    using C = EnemyMoneyDropConfig;
    // The names are plain text that the compiler cannot compare with the members, so a swapped
    // pair of the same type would still compile.
    static constexpr auto fields = std::tuple{
        engine::Field{"basic", &C::basic},
        engine::Field{"basicArmored", &C::basicArmored},
        engine::Field{"big", &C::big},
        engine::Field{"rare", &C::rare},
        engine::Field{"basicIncomeUpgradeAmounts", &C::basicIncomeUpgradeAmounts},
        engine::Field{"basicArmoredIncomeUpgradeAmounts", &C::basicArmoredIncomeUpgradeAmounts},
        engine::Field{"bigIncomeUpgradeAmounts", &C::bigIncomeUpgradeAmounts},
        engine::Field{"rareIncomeUpgradeAmounts", &C::rareIncomeUpgradeAmounts},
        engine::Field{"basicExtraIncomePerLevel", &C::basicExtraIncomePerLevel},
        engine::Field{"basicArmoredExtraIncomePerLevel", &C::basicArmoredExtraIncomePerLevel},
        engine::Field{"bigExtraIncomePerLevel", &C::bigExtraIncomePerLevel},
        engine::Field{"rareExtraIncomePerLevel", &C::rareExtraIncomePerLevel},
    };
};

// "UpgradeConfig"
class UpgradeConfig {
  public:
    // Year, count and rate each have a single amount beside a whole list of costs.
    int yearUpgradeAmount = 0;
    std::vector<int> yearUpgradeCosts;
    int countUpgradeAmount = 0;
    std::vector<int> countUpgradeCosts;
    float rateUpgradeAmount = 0;
    std::vector<int> rateUpgradeCosts;
    float playerBaseDamage = 0;
    // Damage has a list of amounts as well as a list of costs, unlike the upgrades above.
    std::vector<float> damageUpgradeAmounts;
    std::vector<int> damageUpgradeCosts;
    // Income has only costs here; income amounts are kept per enemy kind in EnemyMoneyDropConfig.
    std::vector<int> incomeUpgradeCosts;

    using C = UpgradeConfig;
    // Amounts and costs mix int, float and vectors of both; a tuple can hold such differently
    // typed fields, where an array could not.
    static constexpr auto fields = std::tuple{
        engine::Field{"yearUpgradeAmount", &C::yearUpgradeAmount},
        engine::Field{"yearUpgradeCosts", &C::yearUpgradeCosts},
        engine::Field{"countUpgradeAmount", &C::countUpgradeAmount},
        engine::Field{"countUpgradeCosts", &C::countUpgradeCosts},
        engine::Field{"rateUpgradeAmount", &C::rateUpgradeAmount},
        engine::Field{"rateUpgradeCosts", &C::rateUpgradeCosts},
        engine::Field{"playerBaseDamage", &C::playerBaseDamage},
        engine::Field{"damageUpgradeAmounts", &C::damageUpgradeAmounts},
        engine::Field{"damageUpgradeCosts", &C::damageUpgradeCosts},
        engine::Field{"incomeUpgradeCosts", &C::incomeUpgradeCosts},
    };
};

// "LevelOffer"
class LevelOfferConfig {
  public:
    // False in a fresh record, so a record that leaves it so turns the offer off, while a missing
    // record gives the default offers.
    bool isActive = false;
    // Levels between two offers; 0 means the starting level only.
    int levelOffset = 0;
    // The first level with an offer, and the point from which the offset is counted. Start 3 with
    // offset 4 gives levels 3, 7, 11 and so on.
    int startingLevel = 0;
    // Plays no part in deciding whether a level has the offer.
    int yearUpgradeCount = 0;

    using C = LevelOfferConfig;
    static constexpr auto fields = std::tuple{
        engine::Field{"isActive", &C::isActive},
        engine::Field{"levelOffset", &C::levelOffset},
        engine::Field{"startingLevel", &C::startingLevel},
        engine::Field{"yearUpgradeCount", &C::yearUpgradeCount},
    };
};

// "EvolutionConfig-v2-15": the year at which each age begins, and the year range (x to y) of each
// bonus age.
class EvolutionConfig {
  public:
    // The named ages start at the second; there is no field for a first age.
    int year = 0;
    int secondAgeYear = 0;
    int thirdAgeYear = 0;
    int fourthAgeYear = 0;
    int fifthAgeYear = 0;
    int sixthAgeYear = 0;
    int seventhAgeYear = 0;
    int eighthAgeYear = 0;
    int ninthAgeYear = 0;
    int tenthAgeYear = 0;
    int eleventhAgeYear = 0;
    int twelfthAgeYear = 0;
    int thirteenthAgeYear = 0;
    int fourteenthAgeYear = 0;
    int fifteenthAgeYear = 0;
    int sixteenthAgeYear = 0;
    int seventeenthAgeYear = 0;
    int eighteenthAgeYear = 0;
    int nineteenthAgeYear = 0;
    int twentiethAgeYear = 0;
    // A range takes both numbers of one vector, so x and y must be filled together.
    // RareCharacterOptions has its own ranges as text, and nothing here keeps the two in step.
    engine::Vector2 firstBonusAgeYears;
    engine::Vector2 secondBonusAgeYears;
    engine::Vector2 thirdBonusAgeYears;
    engine::Vector2 fourthBonusAgeYears;
    engine::Vector2 fifthBonusAgeYears;
    engine::Vector2 sixthBonusAgeYears;

    using C = EvolutionConfig;
    // The ages are separate members and not a list, so a further age needs both a member and a
    // line here.
    static constexpr auto fields = std::tuple{
        engine::Field{"year", &C::year},
        engine::Field{"secondAgeYear", &C::secondAgeYear},
        engine::Field{"thirdAgeYear", &C::thirdAgeYear},
        engine::Field{"fourthAgeYear", &C::fourthAgeYear},
        engine::Field{"fifthAgeYear", &C::fifthAgeYear},
        engine::Field{"sixthAgeYear", &C::sixthAgeYear},
        engine::Field{"seventhAgeYear", &C::seventhAgeYear},
        engine::Field{"eighthAgeYear", &C::eighthAgeYear},
        engine::Field{"ninthAgeYear", &C::ninthAgeYear},
        engine::Field{"tenthAgeYear", &C::tenthAgeYear},
        engine::Field{"eleventhAgeYear", &C::eleventhAgeYear},
        engine::Field{"twelfthAgeYear", &C::twelfthAgeYear},
        engine::Field{"thirteenthAgeYear", &C::thirteenthAgeYear},
        engine::Field{"fourteenthAgeYear", &C::fourteenthAgeYear},
        engine::Field{"fifteenthAgeYear", &C::fifteenthAgeYear},
        engine::Field{"sixteenthAgeYear", &C::sixteenthAgeYear},
        engine::Field{"seventeenthAgeYear", &C::seventeenthAgeYear},
        engine::Field{"eighteenthAgeYear", &C::eighteenthAgeYear},
        engine::Field{"nineteenthAgeYear", &C::nineteenthAgeYear},
        engine::Field{"twentiethAgeYear", &C::twentiethAgeYear},
        engine::Field{"firstBonusAgeYears", &C::firstBonusAgeYears},
        engine::Field{"secondBonusAgeYears", &C::secondBonusAgeYears},
        engine::Field{"thirdBonusAgeYears", &C::thirdBonusAgeYears},
        engine::Field{"fourthBonusAgeYears", &C::fourthBonusAgeYears},
        engine::Field{"fifthBonusAgeYears", &C::fifthBonusAgeYears},
        engine::Field{"sixthBonusAgeYears", &C::sixthBonusAgeYears},
    };
};

// One level's end formation: the rows of each kind, as "first/second" text.
class LevelEndEnemyConfig {
  public:
    // The level is named inside the entry, so its place in the matrix need not match the level
    // number.
    int level = 0;
    // Kept as raw text: to the JSON reader it is just a string, and splitting it at the slash is
    // left to the user of the record.
    std::string basic;
    std::string boss;
    std::string rare;

    using C = LevelEndEnemyConfig;
    static constexpr auto fields = std::tuple{
        engine::Field{"level", &C::level},
        engine::Field{"basic", &C::basic},
        engine::Field{"boss", &C::boss},
        engine::Field{"rare", &C::rare},
    };
};

// "LevelEndEnemies"
class LevelEndEnemiesConfig {
  public:
    // A flat list with one entry per level, despite the name matrix.
    std::vector<LevelEndEnemyConfig> levelEndEnemyMatrix;

    static constexpr auto fields =
        std::tuple{engine::Field{"levelEndEnemyMatrix", &LevelEndEnemiesConfig::levelEndEnemyMatrix}};
};

// "EnemyOptions"
class EnemyOptions {
  public:
    // The base health of each kind is a single number; the growth per level is in the lists below.
    float basicEnemyBaseHealth = 0;
    float basicArmoredEnemyBaseHealth = 0;
    float bigEnemyBaseHealth = 0;
    float rareEnemyBaseHealth = 0;
    // Copied to EnemyType::Basic by GetEnemyIncomeLevelLists, with the next three going to
    // BasicArmored, Big and Rare. An empty list is copied as it is and does not bring the
    // fallback.
    std::vector<float> basicExtraHealthPerLevel;
    std::vector<float> basicArmoredExtraHealthPerLevel;
    std::vector<float> bigExtraHealthPerLevel;
    std::vector<float> rareExtraHealthPerLevel;

    using C = EnemyOptions;
    // The reader fills the record only; enemyHealthLevelLists holds copies, so a later change to
    // these lists does not reach it.
    static constexpr auto fields = std::tuple{
        engine::Field{"basicEnemyBaseHealth", &C::basicEnemyBaseHealth},
        engine::Field{"basicArmoredEnemyBaseHealth", &C::basicArmoredEnemyBaseHealth},
        engine::Field{"bigEnemyBaseHealth", &C::bigEnemyBaseHealth},
        engine::Field{"rareEnemyBaseHealth", &C::rareEnemyBaseHealth},
        engine::Field{"basicExtraHealthPerLevel", &C::basicExtraHealthPerLevel},
        engine::Field{"basicArmoredExtraHealthPerLevel", &C::basicArmoredExtraHealthPerLevel},
        engine::Field{"bigExtraHealthPerLevel", &C::bigExtraHealthPerLevel},
        engine::Field{"rareExtraHealthPerLevel", &C::rareExtraHealthPerLevel},
    };
};

// "SettingsOptions": the sound and haptics switches on the very first start.
class SettingsOptions {
  public:
    // Both switches are false in a fresh record, so a record that is present but leaves them out
    // of use differs from no record, where the user's own fallback applies.
    bool isSoundEnabledOnStart = false;
    bool isHapticEnabledOnStart = false;

    static constexpr auto fields =
        std::tuple{engine::Field{"isSoundEnabledOnStart", &SettingsOptions::isSoundEnabledOnStart},
                   engine::Field{"isHapticEnabledOnStart", &SettingsOptions::isHapticEnabledOnStart}};
};

// "EnvironmentOptions": "Colored" or "Light" picks the road materials.
class EnvironmentOptions {
  public:
    // Held as free text, so an unknown road type is not caught when the record is read.
    std::string roadType;

    static constexpr auto fields = std::tuple{engine::Field{"roadType", &EnvironmentOptions::roadType}};
};

// One slot of the reward wheel: a reward kind by name and its amount.
class SpinnerItemProperties {
  public:
    // The kind is kept by name and is not checked here against the known rewards.
    std::string type;
    // A float for every kind of reward, whole amounts included.
    float value = 0;

    static constexpr auto fields = std::tuple{engine::Field{"type", &SpinnerItemProperties::type},
                                              engine::Field{"value", &SpinnerItemProperties::value}};
};

// One wheel: its slots and the order in which they win. The two lists belong together, as the
// order refers to slots by position.
class SpinnerLevelConfig {
  public:
    // Moving or removing a slot changes what the indices in fixedWinOrder point to.
    std::vector<SpinnerItemProperties> items;
    std::vector<int> fixedWinOrder;  // slot indices in the order in which spins win

    static constexpr auto fields = std::tuple{engine::Field{"items", &SpinnerLevelConfig::items},
                                              engine::Field{"fixedWinOrder", &SpinnerLevelConfig::fixedWinOrder}};
};

// "SpinnerOptions"
class SpinnerOptions {
  public:
    // False in a fresh record, so a present record must switch the wheel on itself.
    bool isEnabled = false;
    // Separate from the offset in LevelOfferConfig; ShouldShowLevelOffer does not look at it.
    int levelOffset = 0;
    // Holds wheels, not the LevelConfig switches of "LevelOptions", although the names are alike.
    std::vector<SpinnerLevelConfig> levelConfig;

    // Reading goes three records deep here: the options, their wheels, and the slots of each
    // wheel.
    static constexpr auto fields = std::tuple{engine::Field{"isEnabled", &SpinnerOptions::isEnabled},
                                              engine::Field{"levelOffset", &SpinnerOptions::levelOffset},
                                              engine::Field{"levelConfig", &SpinnerOptions::levelConfig}};
};

// "RareCharacterOptions-v2-15": the bonus-age ranges are "first-last" year text.
class RareCharacterOptions {
  public:
    bool isEnabled = false;
    // A share added per level, as a float and not a whole number.
    float fillAmountPerLevel = 0;
    // An empty text is the fresh value, so a range that was not filled has no first or last year
    // to split out.
    std::string firstBonusAgeRange;
    std::string secondBonusAgeRange;
    std::string thirdBonusAgeRange;
    std::string fourthBonusAgeRange;
    std::string fifthBonusAgeRange;
    std::string sixthBonusAgeRange;

    using C = RareCharacterOptions;
    // These ranges are strings here but vectors in EvolutionConfig, so the JSON form of one does
    // not fit the other.
    static constexpr auto fields = std::tuple{
        engine::Field{"isEnabled", &C::isEnabled},
        engine::Field{"fillAmountPerLevel", &C::fillAmountPerLevel},
        engine::Field{"firstBonusAgeRange", &C::firstBonusAgeRange},
        engine::Field{"secondBonusAgeRange", &C::secondBonusAgeRange},
        engine::Field{"thirdBonusAgeRange", &C::thirdBonusAgeRange},
        engine::Field{"fourthBonusAgeRange", &C::fourthBonusAgeRange},
        engine::Field{"fifthBonusAgeRange", &C::fifthBonusAgeRange},
        engine::Field{"sixthBonusAgeRange", &C::sixthBonusAgeRange},
    };
};

// "PetOptions"
class PetOptions {
  public:
    // A record holding false is not the same as no record: the first is an explicit off, the
    // second leaves the choice to the user's fallback.
    bool isEnabled = false;

    static constexpr auto fields = std::tuple{engine::Field{"isEnabled", &PetOptions::isEnabled}};
};

// "InterstitialOptions": where the level's interstitial may come ("OnLevelEnd" or "AfterMultiplier"),
// and the wait after a win before the "OnLevelEnd" attempt.
class InterstitialOptions {
  public:
    // The recognised texts are the interPlacement constants in RemoteConfigData. A fresh record
    // holds an empty text, which equals neither of them.
    std::string interPlacement;
    // Zero in a fresh record, which means no wait.
    float interWinWaitTime = 0;

    static constexpr auto fields =
        std::tuple{engine::Field{"interPlacement", &InterstitialOptions::interPlacement},
                   engine::Field{"interWinWaitTime", &InterstitialOptions::interWinWaitTime}};
};

// "CollectableWeaponOptions": whether weapon pick-ups are placed in levels.
class CollectableWeaponOptions {
  public:
    // Starts false, so a record must say true for pick-ups to be placed.
    bool isEnabled = false;

    static constexpr auto fields = std::tuple{engine::Field{"isEnabled", &CollectableWeaponOptions::isEnabled}};
};

// No key fills these two; they are kept so that the schema is complete.
class BonusDiamondConfig {
  public:
    // Optional, so that no list at all can be told from a list that is present but empty.
    std::optional<std::vector<int>> countPerLevel;

    static constexpr auto fields = std::tuple{engine::Field{"countPerLevel", &BonusDiamondConfig::countPerLevel}};
};

// Has the same shape as BonusDiamondConfig but is its own type, so the two cannot be mixed up.
class LevelStartUpgradeCollectableConfig {
  public:
    std::optional<std::vector<int>> countPerLevel;

    // The pointer leads to an optional vector, so code walking this table must handle optional
    // members as well as plain ones.
    static constexpr auto fields =
        std::tuple{engine::Field{"countPerLevel", &LevelStartUpgradeCollectableConfig::countPerLevel}};
};

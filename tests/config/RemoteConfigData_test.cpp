// The configuration holder: what it reads, in which order, and what a bad value does.
#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/AdRemoteConfig.h"
#include "config/RemoteConfigData.h"
#include "config/RemoteConfigUtils.h"
#include "meta/UpgradeManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/RemoteConfig.h"

// Reads the holder while the scene wakes, before the holder placed after it has woken.
class EarlyReader : public engine::Component {
  public:
    // Stays null until this component has woken, so a test can compare it with the holder that the
    // scene placed.
    RemoteConfigData* seen = nullptr;
    bool petsSeen = false;

  protected:
    void Awake() override {
        // The lookup has to find the holder and have it read its values at once, although its own
        // waking is still to come.
        seen = &RemoteConfigData::I();
        // The flag is copied now. Looking at the holder after the scene has loaded would succeed
        // even if the values had arrived too late for this reader.
        petsSeen = seen->petOptions && seen->petOptions->isEnabled;
    }
};

class RemoteConfigUtilsTestAccess {
  public:
    // Passes straight through to `ParseSemVer`, so that the tests can check the parsing by itself.
    static std::array<int, 3> ParseSemVer(std::string_view s) { return RemoteConfigUtils::ParseSemVer(s); }
};

namespace {

// The enemy types expected as keys in both per-level dictionaries. The size checks of 4 below have
// to change along with this list.
const std::vector<EnemyType> kTypes{EnemyType::Basic, EnemyType::BasicArmored, EnemyType::Big, EnemyType::Rare};

class RemoteConfigDataTest : public testing::Test {
  protected:
    // The captured log is shared between tests, so a message from an earlier one could otherwise
    // satisfy a check here.
    void SetUp() override { engine::Debug::ClearCaptured(); }

    // Values go in as text for numbers too; turning them into a number or a record is part of what
    // is tested. Set them before calling `Loaded`, because a holder reads just once.
    void Set(const std::string& key, const std::string& value) { service().SetString(key, value); }
    engine::RemoteConfig& service() { return app.GetSystem<engine::RemoteConfigSystem>().service(); }

    // A holder on an inactive object has not woken, so the test hands it the upgrade lists itself.
    RemoteConfigData& Loaded() {
        engine::GameObject& go = app.CreateGameObject("RemoteConfigData");
        // The object is switched off before the holder is attached, since a holder added to an
        // active object would wake first and read without the lists given below.
        go.SetActive(false);
        auto& data = go.AddComponent<RemoteConfigData>();
        data.Load(upgradeIncome, upgradeHealth);
        return data;
    }

    engine::Engine app;
    // The two lists differ in content and in length, so a mix-up of income and health would show.
    const std::vector<float> upgradeIncome{1, 2, 3};
    const std::vector<float> upgradeHealth{10, 20};
};

TEST_F(RemoteConfigDataTest, NoKeyGivesDefaultsNonesAndTheUpgradeListsForEveryType) {
    RemoteConfigData& d = Loaded();
    EXPECT_EQ(d.rateUsPopupLevel, 5);
    // One check for all the optional records: a single one that is present makes the whole
    // expression true.
    EXPECT_FALSE(d.levelConfig || d.enemyMoneyDropConfig || d.upgradeConfig || d.levelOfferConfig ||
                 d.evolutionConfig || d.levelEndEnemiesConfig || d.enemyOptions || d.settingsOptions ||
                 d.environmentOptions || d.spinnerOptions || d.rareCharacterOptions || d.petOptions ||
                 d.interstitialOptions || d.collectableWeaponOptions);
    ASSERT_EQ(d.extraIncomeLevelLists.size(), 4u);
    ASSERT_EQ(d.enemyHealthLevelLists.size(), 4u);
    for (EnemyType t : kTypes) {
        // `at` throws for a missing key where the index operator would quietly add an empty list.
        EXPECT_EQ(d.extraIncomeLevelLists.at(t), upgradeIncome);
        EXPECT_EQ(d.enemyHealthLevelLists.at(t), upgradeHealth);
    }
}

TEST_F(RemoteConfigDataTest, ReadsEveryKeyIntoItsField) {
    Set("RateUsPopupLevel", "7");
    Set("LevelOptions", R"({"levelToLoopFrom": 4, "levelConfigs": [{"index": 2, "isEnabled": false}]})");
    Set("UpgradeConfig", R"({"yearUpgradeAmount": 60, "rateUpgradeCosts": [10, 20]})");
    // An empty object still counts as a record. It is present with all its defaults, which is not
    // the same as having no key.
    Set("LevelOffer", "{}");
    Set("EvolutionConfig-v2-15", R"({"secondAgeYear": 120})");
    Set("EvolutionConfig", R"({"secondAgeYear": 999})");  // the unversioned key is not read
    Set("LevelEndEnemies", R"({"levelEndEnemyMatrix": [{"level": 1, "basic": "3/2"}]})");
    Set("SettingsOptions", R"({"isSoundEnabledOnStart": true})");
    Set("EnvironmentOptions", R"({"roadType": "Light"})");
    Set("SpinnerOptions", R"({"isEnabled": true})");
    Set("RareCharacterOptions-v2-15", R"({"firstBonusAgeRange": "150-250"})");
    Set("PetOptions", R"({"isEnabled": true})");
    Set("InterstitialOptions", R"({"interPlacement": "AfterMultiplier", "interWinWaitTime": 1.5})");
    Set("CollectableWeaponOptions", R"({"isEnabled": false})");
    RemoteConfigData& d = Loaded();
    EXPECT_EQ(d.rateUsPopupLevel, 7);
    ASSERT_TRUE(d.levelConfig);
    EXPECT_EQ(d.levelConfig->levelToLoopFrom, 4);
    // Level 2 is switched off by its own entry in the text above.
    EXPECT_FALSE(d.levelConfig->CheckIsLevelEnabled(2));
    ASSERT_TRUE(d.upgradeConfig);
    EXPECT_EQ(d.upgradeConfig->yearUpgradeAmount, 60);
    EXPECT_EQ(d.upgradeConfig->rateUpgradeCosts, (std::vector<int>{10, 20}));
    ASSERT_TRUE(d.levelOfferConfig);
    EXPECT_FALSE(d.levelOfferConfig->isActive);
    ASSERT_TRUE(d.evolutionConfig);
    EXPECT_EQ(d.evolutionConfig->secondAgeYear, 120);
    ASSERT_TRUE(d.levelEndEnemiesConfig);
    ASSERT_EQ(d.levelEndEnemiesConfig->levelEndEnemyMatrix.size(), 1u);
    EXPECT_EQ(d.levelEndEnemiesConfig->levelEndEnemyMatrix[0].basic, "3/2");
    // The row names no boss, so the text stays empty.
    EXPECT_EQ(d.levelEndEnemiesConfig->levelEndEnemyMatrix[0].boss, "");
    EXPECT_TRUE(d.settingsOptions && d.settingsOptions->isSoundEnabledOnStart);
    EXPECT_TRUE(d.environmentOptions && d.environmentOptions->roadType == "Light");
    EXPECT_TRUE(d.spinnerOptions && d.spinnerOptions->isEnabled);
    EXPECT_TRUE(d.rareCharacterOptions && d.rareCharacterOptions->firstBonusAgeRange == "150-250");
    EXPECT_TRUE(d.petOptions && d.petOptions->isEnabled);
    ASSERT_TRUE(d.interstitialOptions);
    EXPECT_EQ(d.interstitialOptions->interPlacement, RemoteConfigData::interPlacementAfterMultiplier);
    EXPECT_EQ(d.interstitialOptions->interWinWaitTime, 1.5f);
    EXPECT_TRUE(d.collectableWeaponOptions && !d.collectableWeaponOptions->isEnabled);
    // No value was set for these two, so they stay absent while everything around them is read.
    EXPECT_FALSE(d.enemyMoneyDropConfig || d.enemyOptions);
}

TEST_F(RemoteConfigDataTest, LettersForTheRateUsLevelKeepTheDefault) {
    // Text that is not a number neither throws nor gives zero.
    Set("RateUsPopupLevel", "seven");
    EXPECT_EQ(Loaded().rateUsPopupLevel, 5);
}

TEST_F(RemoteConfigDataTest, MoneyDropWithoutEnemyOptionsSplitsTheDictionaries) {
    Set("EnemyMoneyDrop", R"({"basicExtraIncomePerLevel": [1.5], "basicArmoredExtraIncomePerLevel": [2.5],
                             "bigExtraIncomePerLevel": [3.5, 4], "rareExtraIncomePerLevel": []})");
    RemoteConfigData& d = Loaded();
    EXPECT_EQ(d.extraIncomeLevelLists.at(EnemyType::Basic), (std::vector<float>{1.5f}));
    EXPECT_EQ(d.extraIncomeLevelLists.at(EnemyType::BasicArmored), (std::vector<float>{2.5f}));
    EXPECT_EQ(d.extraIncomeLevelLists.at(EnemyType::Big), (std::vector<float>{3.5f, 4}));
    // An empty list in the record is taken as it is and not replaced by the upgrade list.
    EXPECT_TRUE(d.extraIncomeLevelLists.at(EnemyType::Rare).empty());
    // Income and health fall back separately: this record supplies income alone, so health still
    // comes from the upgrade lists.
    for (EnemyType t : kTypes) EXPECT_EQ(d.enemyHealthLevelLists.at(t), upgradeHealth);
}

TEST_F(RemoteConfigDataTest, EnemyOptionsFillTheHealthDictionary) {
    // The armoured and rare types are left out on purpose.
    Set("EnemyOptions", R"({"basicExtraHealthPerLevel": [1], "bigExtraHealthPerLevel": [5, 6]})");
    RemoteConfigData& d = Loaded();
    EXPECT_EQ(d.enemyHealthLevelLists.at(EnemyType::Basic), (std::vector<float>{1}));
    // Once the record is present it decides for every type. One it leaves out gets an empty list,
    // not the upgrade list, so the fallback works per record and not per type.
    EXPECT_TRUE(d.enemyHealthLevelLists.at(EnemyType::BasicArmored).empty());
    EXPECT_EQ(d.enemyHealthLevelLists.at(EnemyType::Big), (std::vector<float>{5, 6}));
    for (EnemyType t : kTypes) EXPECT_EQ(d.extraIncomeLevelLists.at(t), upgradeIncome);
}

// The values fall into three groups by reading order: those read before the bad one, the bad one
// itself, and valid ones that come after it.
TEST_F(RemoteConfigDataTest, ABadValueIsLoggedWithItsKeyAndStopsTheReading) {
    Set("RateUsPopupLevel", "9");
    Set("LevelOptions", R"({"levelToLoopFrom": 2})");
    Set("UpgradeConfig", R"({"yearUpgradeAmount": 60})");
    Set("LevelOffer", R"({"isActive": "yes"})");  // wrong type
    Set("EnemyOptions", R"({"basicExtraHealthPerLevel": [1]})");
    Set("PetOptions", R"({"isEnabled": true})");
    RemoteConfigData& d = Loaded();
    EXPECT_EQ(d.rateUsPopupLevel, 9);
    // What was read before the failure is kept.
    EXPECT_TRUE(d.levelConfig && d.upgradeConfig);
    // The enemy and pet records are valid, but their turn comes after the level offer, so they are
    // never read.
    EXPECT_FALSE(d.levelOfferConfig || d.enemyOptions || d.petOptions);
    // The message joins the key with the reader's own error, which names the member at fault.
    EXPECT_TRUE(engine::Debug::Contains("\"LevelOffer\" cannot be read: isActive: expected a boolean"));
    // The users' fallbacks stay reachable: the dictionaries hold the upgrade lists.
    for (EnemyType t : kTypes) EXPECT_EQ(d.enemyHealthLevelLists.at(t), upgradeHealth);
    // Levels 5, 10, ... offer by default, as for an absent record.
    EXPECT_TRUE(d.ShouldShowLevelOffer(10));
}

TEST_F(RemoteConfigDataTest, TextThatIsNotJsonStopsTheReadingToo) {
    // The member name lacks its quotes, so the text fails as a whole before any field is looked
    // at.
    Set("LevelOptions", "{levelToLoopFrom: 2}");
    Set("PetOptions", R"({"isEnabled": true})");
    RemoteConfigData& d = Loaded();
    EXPECT_FALSE(d.levelConfig || d.petOptions);
    EXPECT_TRUE(engine::Debug::Contains("\"LevelOptions\" cannot be read: not valid JSON"));
}

TEST_F(RemoteConfigDataTest, ReadsOnceForItsLife) {
    RemoteConfigData& d = Loaded();
    Set("PetOptions", R"({"isEnabled": true})");
    // The second call finds the holder already loaded and returns without reading, so the value
    // set just before it has no effect.
    d.Load(upgradeIncome, upgradeHealth);
    EXPECT_FALSE(d.petOptions);
}

TEST_F(RemoteConfigDataTest, WithoutRemoteListsTheSceneUpgradeManagersListsServeEveryType) {
    RemoteConfigData* placed = nullptr;
    // The scene function captures local variables by reference, which works because the scene is
    // loaded within this test.
    app.SetBuildList({engine::SceneDef{
        "level", [&] {
            auto& upgrades = engine::CreateGameObject("UpgradeManager").AddComponent<UpgradeManager>();
            // These values differ from the fixture's own lists, so a match below can only come
            // from the manager in the scene.
            upgrades.extraIncomePerLevel = {4, 5};
            upgrades.enemyExtraHealthPerLevel = {7};
            placed = &engine::CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
        }}});
    app.LoadSceneImmediate(0);
    // Stops here if the scene function did not run, before the pointer is used.
    ASSERT_NE(placed, nullptr);
    for (EnemyType t : kTypes) {
        EXPECT_EQ(placed->extraIncomeLevelLists.at(t), (std::vector<float>{4, 5}));
        EXPECT_EQ(placed->enemyHealthLevelLists.at(t), (std::vector<float>{7}));
    }
}

TEST_F(RemoteConfigDataTest, IsReadAtCreationOrAtTheFirstLookupIfThatComesFirst) {
    Set("PetOptions", R"({"isEnabled": true})");
    EarlyReader* reader = nullptr;
    RemoteConfigData* placed = nullptr;
    app.SetBuildList(
        {engine::SceneDef{"level", [&] {
                              // The reader is created first so that it wakes first, while the
                              // holder is in the scene but has not woken yet.
                              reader = &engine::CreateGameObject("Reader").AddComponent<EarlyReader>();
                              placed = &engine::CreateGameObject("RemoteConfigData").AddComponent<RemoteConfigData>();
                          }}});
    app.LoadSceneImmediate(0);
    ASSERT_NE(reader, nullptr);
    // The early lookup must return the placed holder. The log check below confirms that no second
    // one was made to answer it.
    EXPECT_EQ(reader->seen, placed);
    EXPECT_TRUE(reader->petsSeen);
    EXPECT_FALSE(engine::Debug::Contains("created on demand"));

    // Made on demand: read when it is created.
    RemoteConfigData::Init();
    engine::Destroy(placed->gameObject());
    // The step lets the destruction take effect, so that the next lookup has to create a new
    // holder.
    app.Step(0.02f);
    // Changed from true to false before the lookup, because the new holder reads as soon as it is
    // made. Seeing false then proves a fresh reading and not values left from the old holder.
    Set("PetOptions", R"({"isEnabled": false})");
    EXPECT_TRUE(RemoteConfigData::I().petOptions && !RemoteConfigData::I().petOptions->isEnabled);
    EXPECT_TRUE(RemoteConfigData::I().IsLoaded());
}

TEST_F(RemoteConfigDataTest, CheckIsLevelEnabledFirstMatchDecides) {
    // Level 3 is listed twice with opposite flags, so the result tells which entry counts.
    Set("LevelOptions", R"({"levelConfigs": [{"index": 3, "isEnabled": false}, {"index": 3, "isEnabled": true},
                                             {"index": 4, "isEnabled": true}]})");
    // The reference points into the holder's record, which the scene object keeps alive for the
    // rest of the test.
    const LevelConfigRemoteData& c = *Loaded().levelConfig;
    EXPECT_FALSE(c.CheckIsLevelEnabled(3));
    EXPECT_TRUE(c.CheckIsLevelEnabled(4));
    // A level without an entry is enabled, and so is any level when the list is empty, as the next
    // check shows.
    EXPECT_TRUE(c.CheckIsLevelEnabled(99));
    EXPECT_TRUE(LevelConfigRemoteData{}.CheckIsLevelEnabled(0));
}

// One level offer record with levels that must show the offer and levels that must not.
struct OfferCase {
    const char* levelOffer;  // null: no record
    std::vector<int> shown;
    std::vector<int> notShown;
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << (c.levelOffer ? c.levelOffer : "no record"); }

class ShouldShowLevelOffer : public RemoteConfigDataTest, public testing::WithParamInterface<OfferCase> {};

TEST_P(ShouldShowLevelOffer, FollowsStartAndOffset) {
    // With a null text the key is not set at all. That differs from a record that is present but
    // inactive: without a record every fifth level makes an offer, with an inactive one none does.
    if (GetParam().levelOffer) Set("LevelOffer", GetParam().levelOffer);
    const RemoteConfigData& d = Loaded();
    // The level number is added to the message because one case checks several levels.
    for (int n : GetParam().shown) EXPECT_TRUE(d.ShouldShowLevelOffer(n)) << "level " << n;
    for (int n : GetParam().notShown) EXPECT_FALSE(d.ShouldShowLevelOffer(n)) << "level " << n;
}

// With start 3 and offset 4 the offer comes at 3, 7 and 11, and levels before the start get none.
// An offset of -4 gives 3 and 7 just the same. An offset of 0 leaves the starting level alone, a
// case where a plain remainder would divide by zero. Without a record level 0 gets no offer,
// although it too is a multiple of five.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShouldShowLevelOffer,
    testing::Values(OfferCase{nullptr, {5, 10, 15, 100}, {0, 1, 4, 6, 9, 11}},
                    OfferCase{R"({"isActive": false, "startingLevel": 1, "levelOffset": 1})", {}, {1, 2, 5, 10}},
                    OfferCase{R"({"isActive": true, "startingLevel": 3, "levelOffset": 4})", {3, 7, 11}, {1, 2, 4, 5}},
                    OfferCase{R"({"isActive": true, "startingLevel": 3, "levelOffset": -4})", {3, 7}, {2, 4}},
                    OfferCase{R"({"isActive": true, "startingLevel": 3, "levelOffset": 0})", {3}, {2, 4, 6}}));

TEST_F(RemoteConfigDataTest, AppVersionKeys) {
    Set("RareCharacterOptions-v2-15", R"({"isEnabled": true})");
    // Both versions lead to the key ending in `-v2-15`, because only the first two components are
    // used.
    for (const char* version : {"2.15", "2.15.7"}) {
        const auto r =
            RemoteConfigUtils::GetRemoteJSONValueForAppVersion<RareCharacterOptions>("RareCharacterOptions", version);
        ASSERT_TRUE(r) << version;
        EXPECT_TRUE(r->isEnabled);
    }
    // Version 2.16 looks for a key of its own and does not fall back to the one for 2.15.
    EXPECT_FALSE(
        RemoteConfigUtils::GetRemoteJSONValueForAppVersion<RareCharacterOptions>("RareCharacterOptions", "2.16"));
    // A version without a second component cannot form a key and throws, unlike a key that is
    // merely absent.
    EXPECT_THROW(RemoteConfigUtils::GetRemoteJSONValueForAppVersion<RareCharacterOptions>("RareCharacterOptions", "3"),
                 std::out_of_range);
    EXPECT_EQ(RemoteConfigUtils::VersionedKey("EvolutionConfig", "2.15.0"), "EvolutionConfig-v2-15");
    // The components are copied as text and not as numbers, so the leading zero stays in the key.
    EXPECT_EQ(RemoteConfigUtils::VersionedKey("K", "02.5"), "K-v02-5");
}

TEST_F(RemoteConfigDataTest, JsonValueOfAnAbsentKeyIsNone) {
    // Both utility classes have to agree on the answer for an absent key.
    EXPECT_FALSE(RemoteConfigUtils::GetRemoteJSONValue<PetOptions>("PetOptions"));
    EXPECT_FALSE(utility::RemoteConfigUtility::GetRemoteJSONValue<PetOptions>("PetOptions"));
    // A key that exists without a value is treated like one that does not exist.
    service().SetString("PetOptions", std::nullopt);
    EXPECT_FALSE(RemoteConfigUtils::GetRemoteJSONValue<PetOptions>("PetOptions"));
    Set("Wrapped", R"({"value": [1, 2]})");
    // The outermost JSON value has to be an object, so a bare list travels inside a wrapper with a
    // single `value` member.
    EXPECT_EQ(RemoteConfigUtils::GetRemoteJSONValue<RemoteConfigJSONWrapper<std::vector<int>>>("Wrapped")->value,
              (std::vector<int>{1, 2}));
}

TEST_F(RemoteConfigDataTest, IntAndFloatGettersPassTheDefaultThrough) {
    Set("RateUsPopupLevel", "7");
    Set("Rate", "0.25");
    EXPECT_EQ(RemoteConfigUtils::GetRemoteIntValue("RateUsPopupLevel", 5), 7);
    EXPECT_EQ(RemoteConfigUtils::GetRemoteIntValue("Absent", 5), 5);
    // 0.25 and 1.5 are exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(RemoteConfigUtils::GetRemoteFloatValue("Rate", 1), 0.25f);
    EXPECT_EQ(RemoteConfigUtils::GetRemoteFloatValue("Absent", 1.5f), 1.5f);
}

TEST(RemoteConfigUtilsSemVer, NeedsThreeIntegerComponents) {
    EXPECT_EQ(RemoteConfigUtilsTestAccess::ParseSemVer("2.15.7"), (std::array<int, 3>{2, 15, 7}));
    // Components after the third are ignored.
    EXPECT_EQ(RemoteConfigUtilsTestAccess::ParseSemVer("1.2.3.4"), (std::array<int, 3>{1, 2, 3}));
    // Two components are too few here, although they are enough to build a versioned key.
    EXPECT_THROW(RemoteConfigUtilsTestAccess::ParseSemVer("2.15"), std::invalid_argument);
    EXPECT_THROW(RemoteConfigUtilsTestAccess::ParseSemVer("2.x.1"), std::invalid_argument);
}

// Adds nothing to the fixture; it gives the ad settings a suite name of their own.
class AdRemoteConfigTest : public RemoteConfigDataTest {};

TEST_F(AdRemoteConfigTest, ReadsBothNumbersAtCreationWithTheirDefaults) {
    // No such object exists yet, so the lookup creates one, and it reads while both keys are still
    // unset.
    AdRemoteConfig& defaults = AdRemoteConfig::I();
    EXPECT_EQ(defaults.interstitialMinStartingLevel, 2);
    EXPECT_EQ(defaults.interstitialTimerCountdown, 30.0f);

    Set("InterstitialMinStartingLevel", "4");
    Set("InterstitialTimerCountDown", "12.5");
    // The object is active, so the component reads as soon as it is added. Both keys must
    // therefore be set before this line.
    AdRemoteConfig& set = app.CreateGameObject("AdRemoteConfig").AddComponent<AdRemoteConfig>();
    EXPECT_EQ(set.interstitialMinStartingLevel, 4);
    EXPECT_EQ(set.interstitialTimerCountdown, 12.5f);

    Set("InterstitialTimerCountdown", "1");  // another spelling is another key
    Set("InterstitialMinStartingLevel", "four");
    AdRemoteConfig& odd = app.CreateGameObject("AdRemoteConfig").AddComponent<AdRemoteConfig>();
    // Letters give the built-in default of 2, not the 4 that the previous object had read.
    EXPECT_EQ(odd.interstitialMinStartingLevel, 2);
    // The value under the exact key, with its capital D, is still set from before, so the 1 under
    // the other spelling changes nothing.
    EXPECT_EQ(odd.interstitialTimerCountdown, 12.5f);
}

}  // namespace

// The reward wheel: its level, the fixed win order, the parts' texts and the claims.
#include <gtest/gtest.h>

#include "AfterWinFixture.h"
#include "evolution/YearManager.h"
#include "meta/UpgradeManager.h"
#include "platform/UI.h"

namespace afterwin {
namespace {

// Builds a full wheel of eight parts whose values rise by one from the given start, so the amount
// alone tells which part won: with 100, part 3 pays 103.
SpinnerLevelConfig Wheel8(std::vector<int> order, const char* type = "Money", float value = 100) {
    SpinnerLevelConfig c;
    for (int i = 0; i < 8; ++i) c.items.push_back({type, value + static_cast<float>(i)});
    c.fixedWinOrder = std::move(order);
    return c;
}

// Fixture for the wheel. LoadLevel prepares the store, the scene and the remote record;
// SpinAndWait then takes one spin up to the claim panel and leaves the claim to the test.
class Spinner : public AfterWinTest {
  protected:
    void Options(std::vector<SpinnerLevelConfig> configs, int levelOffset = 5, bool enabled = true) {
        // Replaces the whole remote record, so a test can change the wheel's contents in the
        // middle of a level.
        SpinnerOptions o;
        o.isEnabled = enabled;
        o.levelOffset = levelOffset;
        o.levelConfig = std::move(configs);
        parts.remote->spinnerOptions = std::move(o);
    }
    // From the second level: the remote record set before the wheel's first frame.
    void LoadLevel(int levelCount, std::vector<SpinnerLevelConfig> configs, int levelOffset = 5) {
        // The level count is saved before the load so that the scene starts on that level. The
        // remote record goes the other way round, onto the loaded scene's parts.
        store().Save("levelCount", levelCount);
        e.LoadSceneImmediate(1);
        Options(std::move(configs), levelOffset);
        e.Step(kFrame);
    }
    // Open, watch, wait out the spin; the part the claim panel shows.
    void SpinAndWait() {
        ASSERT_TRUE(Click("SpinnerOpenButton"));
        Run(0.6f);
        ASSERT_TRUE(Watch("SpinButton"));
        EXPECT_FALSE(Shown("SpinButton"));
        // Covers both phases of the spin and leaves 1.2 s for the claim panel to come up.
        Run(Wheel().spinDuration + Wheel().spinEndDuration + 1.2f);
    }
};

TEST_F(Spinner, TheWinOrderRepeatsFromAFreshStore) {
    LoadLevel(2, {Wheel8({3, 0, 5})});
    // The default is -1, so a 0 shows that loading wrote the index into the fresh store.
    EXPECT_EQ(store().Load("SPIN_INDEX", -1), 0);
    // Five spins over an order of three entries: the saved index runs 0, 1, 2 and wraps to 0, 1.
    const int expected[] = {3, 0, 5, 3, 0};
    for (int k : expected) {
        SpinAndWait();
        ASSERT_TRUE(Shown("SpinnerClaimButton"));
        EXPECT_EQ(Wheel().claimText->text, std::to_string(100 + k));
        const float before = parts.score->score;
        ASSERT_TRUE(Click("SpinnerClaimButton"));
        EXPECT_EQ(parts.score->score, before + static_cast<float>(100 + k));
        EXPECT_FALSE(Click("SpinnerClaimButton")) << "one claim per spin";
        EXPECT_TRUE(Shown("SpinButton"));
    }
    EXPECT_EQ(CountEvents("SpinnerUIButton_clicked"), 5);
    EXPECT_EQ(CountEvents("SpinnerSpinRewardedButton_completed"), 5);
}

TEST_F(Spinner, TheWheelStopsWithTheWinningPartUnderThePointer) {
    LoadLevel(2, {Wheel8({6})});
    SpinAndWait();
    // The pointer is at the top. Part 6 must therefore end straight above the wheel's centre:
    // almost no sideways offset, and a positive y.
    const engine::Transform& part = Wheel().spinnerPartProperties[6].spinnerPartParentRect->transform();
    const engine::Transform& wheel = Wheel().spinnerRect->transform();
    const engine::Vector3 d = part.position() - wheel.position();
    EXPECT_NEAR(d.x, 0, 2.0f);
    EXPECT_GT(d.y, 0);
}

TEST_F(Spinner, AnUnclaimedSpinDoesNotAdvanceTheOrder) {
    LoadLevel(2, {Wheel8({4, 1})});
    SpinAndWait();
    // The index moves on with the claim, not with the spin. After a reload the first entry, part
    // 4, comes up again and shows 104.
    EXPECT_EQ(store().Load("SPIN_INDEX", -1), 0);
    LoadLevel(2, {Wheel8({4, 1})});
    SpinAndWait();
    EXPECT_EQ(Wheel().claimText->text, "104");
}

TEST_F(Spinner, TheLevelPicksItsContentsButTheOrderComesFromTheFirstEntry) {
    // The entry is the level divided by the offset, wrapped to the three configs: level 14 gives
    // 14 / 5 = 2, and level 15 gives 3, which wraps to 0.
    struct Case {
        int level, offset, entry;
    } cases[] = {{1, 5, 0},
                 {4, 5, 0},
                 {5, 5, 1},
                 {9, 5, 1},
                 {10, 5, 2},
                 {14, 5, 2},
                 {15, 5, 0},
                 // An offset of 0 or less divides nothing: entry 0.
                 {7, 0, 0},
                 {7, -3, 0}};
    for (const Case& c : cases) {
        LoadLevel(c.level, {Wheel8({2}, "Money", 100), Wheel8({7}, "Money", 200), Wheel8({7}, "Money", 300)}, c.offset);
        LevelManager::levelCount = c.level;
        const SpinnerLevelConfig* config = Wheel().GetSpinnerLevelConfig();
        ASSERT_NE(config, nullptr);
        // The configs start at 100, 200 and 300, so the first value names the entry. Only the
        // first config's order holds a 2, which shows that the win order does not follow the
        // level.
        EXPECT_EQ(config->items[0].value, 100.0f * static_cast<float>(c.entry + 1)) << "level " << c.level;
        EXPECT_EQ(Wheel().GetFixedSpinIndex(), 2);
    }
}

TEST_F(Spinner, AnEmptyOrderOrAnEntryOffTheWheelLandsOnPartZero) {
    LoadLevel(2, {Wheel8({})});
    EXPECT_EQ(Wheel().GetFixedSpinIndex(), 0);
    // The parts run from 0 to 7, so an 8 is just off the wheel and falls back to part 0.
    Options({Wheel8({8, -1})});
    EXPECT_EQ(Wheel().GetFixedSpinIndex(), 0);
    // An index past the end, as a shortened remote order can leave behind, starts the order over:
    // entry 0 gives part 5, and the corrected 0 is saved.
    store().Save("SPIN_INDEX", 7);  // past the order's end
    Options({Wheel8({5, 6})});
    EXPECT_EQ(Wheel().GetFixedSpinIndex(), 5);
    EXPECT_EQ(store().Load("SPIN_INDEX", -1), 0);
    // Without a remote record the index still has a usable value, but the config is null and
    // callers have to check it.
    parts.remote->spinnerOptions.reset();
    EXPECT_EQ(Wheel().GetFixedSpinIndex(), 0);
    EXPECT_EQ(Wheel().GetSpinnerLevelConfig(), nullptr);
}

TEST_F(Spinner, TheOpenButtonWaitsForTheSecondLevelAndTheRemoteSwitch) {
    LoadLevel(1, {Wheel8({0})});
    EXPECT_FALSE(Shown("SpinnerOpenButton"));
    LoadLevel(2, {Wheel8({0})});
    EXPECT_TRUE(Shown("SpinnerOpenButton"));
    // Written out instead of calling LoadLevel, which leaves the remote switch on.
    store().Save("levelCount", 3);
    e.LoadSceneImmediate(1);
    Options({Wheel8({0})}, 5, false);
    e.Step(kFrame);
    EXPECT_FALSE(Shown("SpinnerOpenButton"));
}

TEST_F(Spinner, PartTextsAndTheWholeMoneyPaid) {
    // The order names part 2, the money part with the fraction.
    LoadLevel(2, {SpinnerLevelConfig{{{"Year", 2},
                                      {"Count", 3},
                                      {"Money", 2.6f},
                                      {"Pet", 1},
                                      {"Rate", 1},
                                      {"Damage", 1},
                                      {"Income", 1},
                                      {"Other", 4.4f}},
                                     {2}}});
    // Year parts show years gained, not upgrade steps, so 2 becomes +100. Amounts are rounded to
    // whole numbers, and an unknown type shows its bare number.
    const char* texts[] = {"+100 ", "+3", "3", "1", "+1", "+1", "+1", "4"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Wheel().spinnerPartProperties[static_cast<std::size_t>(i)].amountText->text, texts[i]);
    SpinAndWait();
    const float before = parts.score->score;
    ASSERT_TRUE(Click("SpinnerClaimButton"));
    // The payout cuts the fraction off where the text rounds it: 2.6 shows as 3 and pays 2.
    EXPECT_EQ(parts.score->score, before + 2.0f);
}

TEST_F(Spinner, UpgradePartsRunThatManyFreeUpgrades) {
    LoadLevel(2, {SpinnerLevelConfig{{{"Year", 2},
                                      {"Count", 1},
                                      {"Rate", 1},
                                      {"Damage", 1},
                                      {"Income", 1},
                                      {"Money", 1},
                                      {"Pet", 1},
                                      {"Money", 1}},
                                     {0}}});
    const int yearBefore = parts.years->year;
    SpinAndWait();
    ASSERT_TRUE(Click("SpinnerClaimButton"));
    // The part's value is a number of upgrades. Each of the two runs as an upgrade of its own, so
    // the level rises by 2, the year by two steps, and two events are logged.
    EXPECT_EQ(store().Load("yearUpgradeLevel", 0), 2);
    EXPECT_EQ(parts.years->year, yearBefore + 2 * parts.upgrades->yearUpgradePerLevel);
    EXPECT_EQ(CountEvents("upgrade_happened"), 2);
}

TEST_F(Spinner, AWheelListShorterThanTheWheelLeavesItsPartsBlankAndPaysNothingThere) {
    SpinnerLevelConfig shortList;
    shortList.items = {{"Money", 10}, {"Money", 20}};
    shortList.fixedWinOrder = {1};
    // With an offset of 2, level 2 takes entry 1, which lists a single part. The order still comes
    // from entry 0 and names part 1, so the wheel stops on a part without contents.
    LoadLevel(2, {shortList, SpinnerLevelConfig{{{"Money", 30}}, {}}}, 2);
    EXPECT_EQ(Wheel().spinnerPartProperties[5].amountText->text, "");
    EXPECT_EQ(Wheel().spinnerPartProperties[0].amountText->text, "30") << "level 2 takes entry 1";
    SpinAndWait();
    const float before = parts.score->score;
    ASSERT_TRUE(Click("SpinnerClaimButton"));
    EXPECT_EQ(parts.score->score, before) << "part 1 is not on this level's list";
    // The claim counts although it paid nothing, so an empty part cannot hold up the order. The
    // saved 1 is past this one-entry order and wraps on the next read.
    EXPECT_EQ(store().Load("SPIN_INDEX", -1), 1);
}

}  // namespace
}  // namespace afterwin

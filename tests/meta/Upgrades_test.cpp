// The upgrade rules on a level scene built by the game's builder: the price by level, the locks, the
// paid and the free paths, and the level offer's rule.
#include <gtest/gtest.h>

#include "ads/YearOfferRewardedButton.h"
#include "config/RemoteConfigData.h"
#include "evolution/OfferUI.h"
#include "evolution/YearManager.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "framework/UIManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/RemoteConfig.h"
#include "platform/UIEvents.h"
#include "support/TestLevel.h"

namespace {

struct Upgrades : ::testing::Test {
    engine::Engine app;
    content::LevelParts parts;

    // One level scene; `remote` is the remote configuration's values (JSON object text).
    void Load(const std::string& remote = "{}") {
        engine::RemoteConfigSystem::Current().LoadJson(remote, "test");
        testsupport::SetLevelBuild(app, 1, content::LevelData{}, parts);
        app.LoadSceneImmediate(1);
        app.RunFrames(2);
    }
    UpgradeManager& U() { return *parts.upgrades; }
    void Money(float m) { parts.score->score = m; }
};

TEST_F(Upgrades, ARemoteCostListGivesItsLastPricePastItsEndAndThePriceShowsOnTheCard) {
    Load(R"({"UpgradeConfig": "{\"yearUpgradeCosts\": [10, 20, 30]}"})");
    UpgradeManager& u = U();
    u.yearLevelPrice = {1, 2, 3, 4, 5, 6, 7, 8};  // the local list only caps the levels here
    const float expected[] = {10, 20, 30, 30, 30};
    for (float cost : expected) {
        EXPECT_EQ(u.Cost(UpgradeType::Year), cost);
        u.UpgradeYearEvents();
    }
    ASSERT_TRUE(u.yearPriceText);
    EXPECT_EQ(u.yearPriceText->text, "30");
    EXPECT_EQ(u.yearLevelText->text, "6");
}

TEST_F(Upgrades, TheLockNeedsMoneyBelowThePriceOrTheEndOfTheLocalList) {
    Load();
    UpgradeManager& u = U();
    u.rateLevelPrice = {60, 100, 160, 240, 360};
    Money(60);
    u.SetButtonsActiveAcccordingToCanPay();
    EXPECT_FALSE(u.IsLocked(UpgradeType::Rate)) << "exactly enough money";
    EXPECT_TRUE(u.rateUpgradeBtn->interactable);
    EXPECT_FALSE(u.rateUpgradeBtnRewarded->gameObject().activeSelf());
    Money(59.5f);
    u.SetButtonsActiveAcccordingToCanPay();
    EXPECT_TRUE(u.IsLocked(UpgradeType::Rate));
    EXPECT_FALSE(u.rateUpgradeBtn->interactable);
    EXPECT_FALSE(u.rateUpgradeBtnParent->interactable);
    EXPECT_TRUE(u.rateUpgradeBtnRewarded->gameObject().activeSelf());

    // A list of five prices locks from level 4 on, however rich the player.
    Money(1e9f);
    for (int i = 0; i < 4; ++i) u.UpgradeFireRateEvents();
    EXPECT_EQ(u.Level(UpgradeType::Rate), 4);
    EXPECT_TRUE(u.IsLocked(UpgradeType::Rate));
    EXPECT_TRUE(u.rateUpgradeBtnRewarded->gameObject().activeSelf());
}

// A paid upgrade the player cannot pay is refused, whatever called it: the money never goes below zero.
TEST_F(Upgrades, APurchaseThePlayerCannotPayIsRefused) {
    Load();
    UpgradeManager& u = U();
    u.damageLevelPrice = {50, 80, 120};
    Money(70);
    u.UpgradeDamage();
    EXPECT_EQ(parts.score->score, 20);
    EXPECT_EQ(u.Level(UpgradeType::Damage), 1);
    u.UpgradeDamage();  // 80 with 20 in hand
    EXPECT_EQ(parts.score->score, 20);
    EXPECT_EQ(u.Level(UpgradeType::Damage), 1);
}

// A free upgrade moves the price on and the locks with it, so the still-shown paid button never
// charges the next price to a player who cannot pay it.
TEST_F(Upgrades, AFreeUpgradeRecomputesTheLocks) {
    Load();
    UpgradeManager& u = U();
    u.countLevelPrice = {10, 100, 200, 300};
    Money(50);
    u.SetButtonsActiveAcccordingToCanPay();
    ASSERT_TRUE(u.countUpgradeBtn->interactable);
    u.UpgradeCountWithRewardedButton();
    EXPECT_FALSE(u.countUpgradeBtn->interactable);
    EXPECT_TRUE(u.countUpgradeBtnRewarded->gameObject().activeSelf());
}

TEST_F(Upgrades, AFractionalIncomePriceTakesOnlyItsWholePart) {
    Load();
    UpgradeManager& u = U();
    u.incomeLevelPrice = {12.75f, 20.5f, 30};
    Money(100);
    u.SetButtonsActiveAcccordingToCanPay();
    u.UpgradeIncome();
    EXPECT_EQ(parts.score->score, 88);
    EXPECT_EQ(u.incomePriceText->text, "20.5");
}

TEST_F(Upgrades, TheYearOfferRaisesTheYearThreeTimesHidesThePanelAndLoadsTheNextLevel) {
    Load();
    UpgradeManager& u = U();
    engine::GameObject& panel = *parts.ui->offerUI;
    panel.SetActive(true);
    engine::EventSystem::current()->SetSelectedGameObject(&panel.transform().Find("OfferAcceptButton")->gameObject());
    const int year = parts.years->year;
    u.UpgradeYearWithRewardedButtonByOffer(YearOfferRewardedButton::OfferedUpgrades());
    EXPECT_EQ(u.YearUpgradeLevel(), 3);
    EXPECT_EQ(parts.years->year, year + 150);
    EXPECT_EQ(u.LevelStartYear(), year + 150);
    EXPECT_FALSE(panel.activeSelf());
    ASSERT_TRUE(u.levelUpFX) << "the builder gives the year upgrade its burst";
    int bursts = 0;
    for (engine::GameObject* go : app.objects()) bursts += go && go->name == "LevelUpFX(Clone)" ? 1 : 0;
    EXPECT_EQ(bursts, 4) << "one per upgrade and one more after the next level is asked for";
}

// The offer levels by the offer screen's rule, without and with the remote record; a spacing of 0
// makes the starting level the only one instead of dividing by zero.
TEST(OfferLevels, ByTheDefaultAndTheRemoteRule) {
    struct Case {
        const char* remote;
        std::vector<std::pair<int, int>> levels;  // level, rule (1 offer, 0 not, -1 too early)
        std::vector<std::pair<int, bool>> shown;  // level, what the win screen's check says
    };
    const Case cases[] = {
        {"{}", {{4, -1}, {5, 1}, {7, 0}, {10, 1}}, {{4, false}, {5, true}, {7, false}, {10, true}}},
        {R"({"LevelOffer": "{\"isActive\": true, \"startingLevel\": 3, \"levelOffset\": 4}"})",
         {{2, -1}, {3, 1}, {5, 0}, {7, 1}, {11, 1}},
         {{3, true}, {7, true}, {11, true}, {9, false}}},
        {R"({"LevelOffer": "{\"isActive\": true, \"startingLevel\": 0, \"levelOffset\": 0}"})",
         {{0, 1}, {1, 0}, {5, 0}},
         {{0, true}, {1, false}}},
        {R"({"LevelOffer": "{\"isActive\": false, \"startingLevel\": 3, \"levelOffset\": 4}"})",
         {{3, 1}},
         {{3, false}, {7, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        engine::Engine app;  // the records are read once per run
        engine::RemoteConfigSystem::Current().LoadJson(c.remote, "test");
        RemoteConfigData& remote = RemoteConfigData::I();
        for (auto [level, rule] : c.levels) EXPECT_EQ(OfferUI::OfferRule(level), rule) << "level " << level;
        for (auto [level, shown] : c.shown) EXPECT_EQ(remote.ShouldShowLevelOffer(level), shown) << "level " << level;
    }
}

}  // namespace

// Money and adverts buying progress, seen from outside: the upgrade cards of the before-start screen,
// the shop's unlocks and the level offer, through the texts a player reads, the save store and the
// event log.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Harness.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr const char* kWinAndNext = "tap\nwait 0.5\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.2\n";
// Level 1 won with ten million: the second level's before-start screen with every card unlocked.
constexpr const char* kRichOnLevel2 =
    "wait 0.2\ndebug money\ntap\nwait 0.5\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.3\n";

class Shop : public GameRun {
  protected:
    // Each "text" line's value, in order, by the text's name.
    static std::map<std::string, std::vector<std::string>> Texts(const RunResult& r) {
        std::map<std::string, std::vector<std::string>> out;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const json j = json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("text")) out[j["text"]].push_back(j["value"]);
        }
        return out;
    }
    std::vector<json> Named(const std::string& name) const {
        std::vector<json> out;
        for (const json& e : Events())
            if (e.value("event", "") == name) out.push_back(e);
        return out;
    }
    static bool Has(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
};

// Each upgrade: the money falls by the price the card showed, the level label rises, the next price
// shows, the level is saved and "upgrade_happened" names the upgrade and its new level.
TEST_F(Shop, EachUpgradeCostsItsShownPriceAndRaisesItsLevel) {
    struct Card {
        const char* key;
        const char* button;
        const char* type;
        int price, nextPrice;
        const char* saveKey;
    } cards[] = {{"Year", "UpgradeYearButton", "Year", 100, 150, "yearUpgradeLevel"},
                 {"Count", "UpgradeCountButton", "Count", 80, 120, "countUpgradeLevel"},
                 {"Rate", "UpgradeFireRateButton", "Rate", 60, 100, "rateUpgradeLevel"},
                 {"Damage", "UpgradeDamageButton", "Damage", 60, 100, "damageUpgradeLevel"},
                 {"Income", "UpgradeIncomeButton", "Income", 50, 90, "incomeUpgradeLevel"}};
    std::string script = std::string(kRichOnLevel2) + "dump\n";
    for (const Card& c : cards) {
        const std::string k = c.key;
        script += "text " + k + "PriceText\ntext " + k + "LevelText\nclick " + c.button + "\nwait 0.3\n" + "text " + k +
                  "PriceText\ntext " + k + "LevelText\ndump\n";
    }
    script += "quit\n";
    const RunResult r = Play(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 6u);
    const auto texts = Texts(r);
    double money = r.dumps[0]["money"];
    for (int i = 0; i < 5; ++i) {
        const Card& c = cards[i];
        SCOPED_TRACE(c.key);
        const auto& price = texts.at(std::string(c.key) + "PriceText");
        const auto& level = texts.at(std::string(c.key) + "LevelText");
        EXPECT_EQ(price, (std::vector<std::string>{std::to_string(c.price), std::to_string(c.nextPrice)}));
        EXPECT_EQ(level, (std::vector<std::string>{"1", "2"}));
        const double after = r.dumps[static_cast<std::size_t>(i) + 1]["money"];
        EXPECT_DOUBLE_EQ(money - after, c.price);
        money = after;
        EXPECT_EQ(SaveList()[c.saveKey], 1);
    }
    EXPECT_EQ(r.dumps[1]["year"], 50) << "a year upgrade adds its years at once";
    EXPECT_EQ(r.dumps[2]["crowdCount"], 2) << "a count upgrade adds a stick-man at once";
    EXPECT_DOUBLE_EQ(SaveList()["Money"].get<double>(), money);
    const auto happened = Named("upgrade_happened");
    ASSERT_EQ(happened.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(happened[static_cast<std::size_t>(i)]["params"]["upgrade_type"], cards[i].type);
        EXPECT_EQ(happened[static_cast<std::size_t>(i)]["params"]["upgrade_level"], 1);
        EXPECT_EQ(happened[static_cast<std::size_t>(i)]["level"], 2);
    }
}

// With no money a card is locked and offers its video instead; a skipped video grants nothing, a
// finished one the upgrade, and the money never goes below zero.
TEST_F(Shop, APoorPlayerIsRefusedAndTakesTheUpgradeByAVideo) {
    const RunResult refused = Play("wait 0.2\nbuttons\nclick UpgradeFireRateButton\n");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("no active, interactable button named \"UpgradeFireRateButton\""), std::string::npos)
        << refused.err;
    ASSERT_EQ(refused.buttons.size(), 1u);
    EXPECT_TRUE(Has(refused.buttons[0], "UpgradeFireRateRewardedButton"));

    const RunResult r = Play(
        "wait 0.2\nclick UpgradeFireRateRewardedButton\nad rewarded skipped\nwait 0.1\ntext RateLevelText\n"
        "click UpgradeFireRateRewardedButton\nad rewarded finished\nwait 0.1\ntext RateLevelText\n"
        "text RatePriceText\ndump\nbuttons\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto texts = Texts(r);
    EXPECT_EQ(texts.at("RateLevelText"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(texts.at("RatePriceText"), std::vector<std::string>{"100"});
    EXPECT_EQ(r.dumps.back()["money"], 0);
    EXPECT_TRUE(Has(r.buttons.back(), "UpgradeFireRateRewardedButton")) << "still locked at the next price";
    EXPECT_EQ(SaveList()["rateUpgradeLevel"], 1);
    EXPECT_EQ(Named("UpgradeRewardedButton_clicked").size(), 2u);
    EXPECT_EQ(Named("UpgradeRewardedButton_completed").size(), 1u);
    EXPECT_EQ(Named("UpgradeFireRate_completed").size(), 1u);
    EXPECT_EQ(Named("upgrade_happened").size(), 1u);
}

// The shop: an item of a higher level shows its requirement; an unlockable one is unlocked (and
// equipped) by a finished video only, and its model stands on the display platform.
TEST_F(Shop, AShopItemIsUnlockedByAFinishedVideoAndNotByASkippedOne) {
    const RunResult r = Play(std::string(kRichOnLevel2) +
                             "click ShopButton\nwait 0.2\nclick WeaponTabButton\nwait 0.5\nclick ShopCard2\n"
                             "text ShopLevelNeedText\nbuttons\nclick ShopCard1\nwait 0.1\ndump\n"
                             "click ShopUnlockButton\nad rewarded skipped\nwait 0.1\nbuttons\n"
                             "click ShopUnlockButton\nad rewarded finished\nwait 0.1\nbuttons\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Texts(r).at("ShopLevelNeedText"), std::vector<std::string>{"达到等级 3"});
    ASSERT_EQ(r.buttons.size(), 3u);
    EXPECT_FALSE(Has(r.buttons[0], "ShopUnlockButton")) << "too low a level for the crossbow";
    EXPECT_TRUE(Has(r.buttons[1], "ShopUnlockButton")) << "a skipped video unlocks nothing";
    EXPECT_TRUE(Has(r.buttons[2], "ShopUnequipButton"));
    EXPECT_FALSE(Has(r.buttons[2], "ShopUnlockButton"));
    const json& view = r.dumps.back()["overlayView"]["ShopCamera"];
    EXPECT_NE(std::find(view.begin(), view.end(), "Model_Spear"), view.end()) << view.dump();
    EXPECT_EQ(SaveList()["boughtItems"]["Weapon"]["WeaponSO_Spear"], "Equipped");
    EXPECT_EQ(Named("ShopRewardedButton_clicked").size(), 2u);
    EXPECT_EQ(Named("ShopRewardedButton_completed").size(), 1u);
    const auto claimed = Named("shop_item_claimed_with_rewarded");
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(claimed[0]["params"]["item_name"], "Spear");
    EXPECT_EQ(claimed[0]["params"]["category"], "Weapon");
}

// After the fifth level the offer shows the start year and the year after three upgrades; a finished
// video takes them and the next level starts that much later.
TEST_F(Shop, TheLevelOffersYearsAreTakenByAVideo) {
    std::string script = "wait 0.2\n";
    for (int level = 1; level <= 5; ++level) script += kWinAndNext;
    script +=
        "dump\ntext CurrYearText\ntext NextYearText\nclick OfferAcceptButton\nad rewarded finished\n"
        "wait 0.3\ndump\nquit\n";
    const RunResult r = Play(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["uiState"], "LEVEL_OFFER");
    EXPECT_TRUE(r.dumps[0]["bannerShown"].get<bool>()) << "the start scene started the advert service";
    const auto texts = Texts(r);
    const int start = r.dumps[0]["year"];  // the fifth level's starting year: no gate was passed
    EXPECT_EQ(texts.at("CurrYearText"), std::vector<std::string>{"Year " + std::to_string(start)});
    EXPECT_EQ(texts.at("NextYearText"), std::vector<std::string>{std::to_string(start + 150)});
    EXPECT_EQ(r.dumps[1]["levelCount"], 6);
    EXPECT_EQ(r.dumps[1]["uiState"], "BEFORESTART");
    const int upgraded = r.dumps[1]["year"];
    EXPECT_EQ(SaveList()["yearUpgradeLevel"], 3);
    EXPECT_EQ(Named("upgrade_happened").size(), 3u);
    EXPECT_EQ(Named("YearOfferRewardedButton_clicked").size(), 1u);
    EXPECT_EQ(Named("YearOfferRewardedButton_completed").size(), 1u);

    // The same five levels with the offer declined: the sixth level at its own starting year.
    TearDown();
    SetUp();
    std::string decline = "wait 0.2\n";
    for (int level = 1; level <= 5; ++level) decline += kWinAndNext;
    decline += "wait 3\nclick RejectOfferButton\nwait 0.3\ndump\nquit\n";
    const RunResult d = Play(decline);
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(upgraded - d.dumps.back()["year"].get<int>(), 150);
}

}  // namespace
// An age pack unlocked and equipped on the second level dresses the third level's bodies in their
// skin; the first level's bodies wore the plain character.
TEST_F(Shop, AnEquippedAgeSkinIsWornByTheNextLevelsBodies) {
    const RunResult r = Play(std::string("wait 0.2\ndump\ndebug money\n") + kWinAndNext + "wait 0.1\n" +
                             "click ShopButton\nwait 0.2\nclick ShopCard0\nclick ShopUnlockButton\n"
                             "ad rewarded finished\nwait 0.1\nbuttons\nclick ShopCloseButton\nwait 0.2\n" +
                             kWinAndNext + "wait 0.3\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["bodyModel"], "LeafSkirt");
    EXPECT_TRUE(Has(r.buttons.back(), "ShopUnequipButton"));
    EXPECT_EQ(SaveList()["boughtItems"]["Age"]["SkinPackObject_SkinPack1"], "Equipped");
    EXPECT_EQ(r.dumps[1]["levelCount"], 3);
    EXPECT_EQ(r.dumps[1]["bodyModel"], "LeafSkirt1Skin");
}

}  // namespace e2e

// The after-win paths played headless from a fresh store to the next level, each checked in the save
// store, the money and events.jsonl; and the game's table of analytics events, row by row, each sent
// from the place that raises it.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

using nlohmann::json;

// The trailing slash matters: PlayFile appends the bare file name to this.
const std::string kScripts = std::string(ERACROWD_TESTS_DIR) + "/scripts/after-win/";
const std::string kRemote = std::string(ERACROWD_TESTS_DIR) + "/remote/after-win.json";

// Plays the built game as a separate process, then reads what it left behind: the save store, the
// events file and the dumps its script asked for. Runs within one test share dataDir_, so a later
// run carries on from an earlier one's save.
class AfterWin : public GameRun {
  protected:
    // The exit status is checked with EXPECT because gtest's ASSERT macros can't be used in a
    // function that returns a value. A failed run is therefore reported, and the caller still gets
    // its result.
    RunResult PlayFile(const std::string& name, bool remote = false) {
        std::vector<std::string> args{"play",     "--headless",   "--data-dir", dataDir_.string(),
                                      "--script", kScripts + name};
        if (remote) args.insert(args.end(), {"--remote-config", kRemote});
        RunResult r = RunBinary(args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return r;
    }
    // Matches keep the order of Events(), so front and back are the first and the last time the
    // event was sent. An event never sent gives an empty list.
    std::vector<json> Named(const std::string& name) const {
        std::vector<json> out;
        for (const json& e : Events())
            if (e["event"] == name) out.push_back(e);
        return out;
    }
    // The last dump: the next level's start.
    static void ExpectNextLevel(const RunResult& r, int level) {
        // The assertion leaves this helper before back() is called on an empty list; it does not
        // end the test that called it.
        ASSERT_FALSE(r.dumps.empty());
        EXPECT_EQ(r.dumps.back()["levelCount"], level);
        EXPECT_EQ(r.dumps.back()["uiState"], "BEFORESTART");
    }
};

TEST_F(AfterWin, TheMultiplierTakenByVideoPaysTheLevelsMoneyTimesTheZone) {
    const RunResult r = PlayFile("multiplier-video.txt");
    ExpectNextLevel(r, 2);
    // The cursor stands in the middle a second into its swing: x5 on top of the level's own money.
    EXPECT_EQ(r.dumps.back()["money"], 60000000.0);
    const json store = SaveList();
    // The level's own 10000000 plus five times that is 60000000, and the store must agree with the
    // dump.
    EXPECT_EQ(store["Money"], 60000000.0);
    EXPECT_EQ(store["levelCount"], 2);
    EXPECT_EQ(Named("MultiplierRewardedButton_clicked").size(), 1u);
    EXPECT_EQ(Named("MultiplierRewardedButton_completed").size(), 1u);
    // level_started is sent for level 1 too, so the last one is the one that tells of the move to
    // level 2.
    EXPECT_EQ(Named("level_started").back()["level"], 2);
}

// The same win without the video: the 10000000 left here is the base that the video's 60000000 is
// built on.
TEST_F(AfterWin, TheMultiplierDeclinedKeepsTheLevelsMoney) {
    const RunResult r = PlayFile("multiplier-declined.txt");
    ExpectNextLevel(r, 2);
    EXPECT_EQ(SaveList()["Money"], 10000000.0);
    EXPECT_TRUE(Named("MultiplierRewardedButton_completed").empty());
}

// Two levels are won, so the run ends at level 3.
TEST_F(AfterWin, TheRareCharacterClaimedIsUnlockedAndTheNextBarStartsEmpty) {
    const RunResult r = PlayFile("rare-claimed.txt", true);
    ExpectNextLevel(r, 3);
    const json store = SaveList();
    EXPECT_EQ(store["isFirstRareUnlocked"], true);
    EXPECT_EQ(store["rewardIndex"], 1);
    EXPECT_EQ(store["rareCharOfferPercentage"], 0.0);
    const auto claimed = Named("rare_character_claimed_on_level_end");
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(claimed[0]["params"]["rare_name"], "WIZARD");
    // The claim carries level 2, the level just won, although the run goes on to level 3.
    EXPECT_EQ(claimed[0]["level"], 2);
    EXPECT_EQ(Named("RareCharacterClaimRewardedButton_completed").size(), 1u);
}

// Declining still moves rewardIndex to 1 and empties the bar, as claiming does; only the unlock
// and the claim event are missing. The first dump is taken in the shop, the second at the next
// level.
TEST_F(AfterWin, TheRareCharacterDeclinedOpensTheShopAndStaysLocked) {
    const RunResult r = PlayFile("rare-declined.txt", true);
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["uiState"], "SHOP");
    ExpectNextLevel(r, 3);
    const json store = SaveList();
    // Locked may be stored as false or not stored at all. contains() has to come first, as
    // operator[] on a const json must not be given a missing name.
    EXPECT_FALSE(store.contains("isFirstRareUnlocked") && store["isFirstRareUnlocked"] == true);
    EXPECT_EQ(store["rewardIndex"], 1);
    EXPECT_EQ(store["rareCharOfferPercentage"], 0.0);
    EXPECT_EQ(Named("shop_ui_viewed").size(), 1u);
    EXPECT_TRUE(Named("rare_character_claimed_on_level_end").empty());
}

TEST_F(AfterWin, TheWheelSpinsToItsFixedOrder) {
    const RunResult r = PlayFile("wheel.txt", true);
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["levelCount"], 2);
    EXPECT_EQ(r.dumps[1]["money"], 750.0) << "parts 3 and 0: 500 and 250 coins";
    EXPECT_EQ(r.dumps[1]["isLevelStarted"], true);
    const json store = SaveList();
    // Three spins leave the index at 3: two paid coins, 500 + 250 = 750, and the third gave the
    // damage upgrade. The three clicked and three completed events below are the same spins.
    EXPECT_EQ(store["SPIN_INDEX"], 3);
    EXPECT_EQ(store["damageUpgradeLevel"], 1) << "part 5: one free damage upgrade";
    const auto upgraded = Named("upgrade_happened");
    ASSERT_EQ(upgraded.size(), 1u);
    EXPECT_EQ(upgraded[0]["params"]["upgrade_type"], "Damage");
    EXPECT_EQ(Named("SpinnerUIButton_clicked").size(), 1u);
    EXPECT_EQ(Named("SpinnerSpinRewardedButton_clicked").size(), 3u);
    EXPECT_EQ(Named("SpinnerSpinRewardedButton_completed").size(), 3u);
}

// A claimed pet is recorded in three places that must agree: savedPets says it is owned, inUsePet
// names it, and boughtItems marks its shop entry as equipped.
TEST_F(AfterWin, ACollectedPetClaimedIsSavedInUse) {
    const RunResult r = PlayFile("pet-claimed.txt");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["uiState"], "WON");
    ExpectNextLevel(r, 2);
    const json store = SaveList();
    EXPECT_EQ(store["savedPets"]["Dragon"], true);
    EXPECT_EQ(store["inUsePet"], "Dragon");
    EXPECT_EQ(store["boughtItems"]["Pet"]["PetObject_Dragon"], "Equipped");
    const auto claimed = Named("pet_claimed_on_level_end");
    ASSERT_EQ(claimed.size(), 1u);
    // The pet's name travels in rare_name, the same parameter the rare character's claim uses.
    EXPECT_EQ(claimed[0]["params"]["rare_name"], "Dragon");
}

TEST_F(AfterWin, DeclinedPickupsOpenTheShopAndKeepNothing) {
    for (const char* script : {"pet-declined.txt", "weapon-declined.txt"}) {
        // Each script needs a fresh store, so the fixture is torn down and set up again by hand.
        // In this order the calls stay paired with gtest's own SetUp before the loop and TearDown
        // after it.
        TearDown();
        SetUp();
        const RunResult r = PlayFile(script);
        ASSERT_EQ(r.dumps.size(), 2u) << script;
        EXPECT_EQ(r.dumps[0]["uiState"], "SHOP") << script;
        ExpectNextLevel(r, 2);
        const json store = SaveList();
        // The names must be absent altogether; an empty savedPets or boughtItems would fail too.
        EXPECT_FALSE(store.contains("savedPets")) << script;
        EXPECT_FALSE(store.contains("boughtItems")) << script;
        EXPECT_TRUE(Named("pet_claimed_on_level_end").empty()) << script;
    }
}

TEST_F(AfterWin, ACollectedWeaponClaimedIsEquippedInTheShop) {
    const RunResult r = PlayFile("weapon-claimed.txt");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["uiState"], "WON");
    ExpectNextLevel(r, 2);
    EXPECT_EQ(Named("ClaimWeaponRewardedButton_completed").size(), 1u);
    EXPECT_EQ(SaveList()["boughtItems"]["Weapon"]["WeaponSO_StoneAxe"], "Equipped");
}

// A pet picked up on the road is shown after the win, as the scripts' recorded pick-up is.
TEST_F(AfterWin, APetPickedUpOnTheRoadIsShownAfterTheWin) {
    const std::string level = std::string(ERACROWD_TESTS_DIR) + "/levels/pet.json";
    const RunResult r = Play("wait 0.5\ntap\nwait 4\ndebug win\nwait 2.1\nbuttons\nquit\n", {"--level", level});
    ASSERT_EQ(r.status, 0) << r.err;
    // The script asks for the buttons once, so there is one list, and comparing it whole also
    // proves that no other button is showing yet.
    ASSERT_EQ(r.buttons.size(), 1u);
    EXPECT_EQ(r.buttons[0], std::vector<std::string>{"PetClaimButton"}) << "the decline comes 2 s later";
    EXPECT_EQ(Named("Pet_Collected_On_Level").size(), 1u);
}

// One row of the event table: the event, the script that reaches the place that sends it, and the
// service and level it must carry.
struct EventRow {
    // This is also the test's name, and gtest wants those unique, so an event can have only one
    // row.
    const char* event;
    // Two values are neither: "--level-aged" and "--level-pet" make the test play a level file
    // with a short script of its own.
    const char* script;  // a file of scripts/after-win/, or a script's text
    const char* remote;  // null, kRemote's file ("after-win") or a remote configuration's JSON text
    const char* service;
    // Zero or less means the level is not checked.
    int level;
    const char* notYet;  // the raiser that is not built yet; null when the row must be sent
};

// gtest finds this by the row's namespace and prints the event's name for a parameter; without it
// the struct would be shown as raw bytes.
void PrintTo(const EventRow& row, std::ostream* os) { *os << row.event; }

// A macro, not a constant, so that the compiler can join it to the literals after it. It has no
// quit, so whatever follows must end the script.
#define TO_LEVEL_2                                                                        \
    "wait 0.5\ntap\nwait 1\ndebug win\nwait 2.1\nclick WinToMultiplierButton\nwait 2.6\n" \
    "click NextLevelButton\nwait 0.5\n"
// The name must be a string literal: "Year" gives "click UpgradeYearRewardedButton". The row's
// level is 2, because level 1 is won first.
#define UPGRADE_VIDEO(name) TO_LEVEL_2 "click Upgrade" name "RewardedButton\nad rewarded finished\nwait 0.2\nquit\n"
const char* const kLose = "wait 0.5\ntap\nwait 1\ndebug fail\nwait 3\nquit\n";
const char* const kShop = "wait 0.5\nclick ShopButton\nwait 0.3\nquit\n";
const char* const kShopUnlock =
    "wait 0.5\nclick ShopButton\nwait 0.3\nclick ShopCard0\nclick ShopUnlockButton\nad rewarded finished\n"
    "wait 0.2\nquit\n";
const char* const kOffer =
    "wait 0.5\ntap\nwait 1\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.3\nclick OfferAcceptButton\n"
    "ad rewarded finished\nwait 0.3\nquit\n";
// Starting at level 1 with a step of 1 makes the offer due after the first win, which is as far as
// kOffer plays.
const char* const kOfferEveryLevel = R"({"LevelOffer": {"isActive": true, "startingLevel": 1, "levelOffset": 1}})";
// Rows must use this constant and not write "after-win" again: the test compares the pointer, and
// equal literals need not share an address.
const char* const kAfterWin = "after-win";

// Each row is a test with its own run of the game, even where rows name the same script. The level
// is that of the event's first sending, so rare-claimed.txt rows say 2 and pet-claimed.txt rows
// say 1.
const EventRow kEventTable[] = {
    {"level_started", "multiplier-declined.txt", nullptr, "analytics", 1, nullptr},
    {"level_completed", "multiplier-declined.txt", nullptr, "analytics", 1, nullptr},
    {"level_failed", kLose, nullptr, "analytics", 1, nullptr},
    {"lose_position", kLose, nullptr, "analytics", 1, nullptr},
    {"upgrade_happened", UPGRADE_VIDEO("Year"), nullptr, "analytics", 2, nullptr},
    {"user_evolved_age", "--level-aged", nullptr, "analytics", 1, nullptr},
    {"SpinnerUIButton_clicked", "wheel.txt", kAfterWin, "analytics", 2, nullptr},
    {"shop_open_button_clicked", kShop, nullptr, "analytics", 1, nullptr},
    {"shop_ui_viewed", kShop, nullptr, "analytics", 1, nullptr},
    {"Pet_Collected_On_Level", "--level-pet", nullptr, "analytics", 1, nullptr},
    {"ClaimPetRewardedButton_clicked", "pet-claimed.txt", nullptr, "analytics", 1, nullptr},
    {"ClaimPetRewardedButton_completed", "pet-claimed.txt", nullptr, "analytics", 1, nullptr},
    {"ClaimWeaponRewardedButton_clicked", "weapon-claimed.txt", nullptr, "analytics", 1, nullptr},
    {"ClaimWeaponRewardedButton_completed", "weapon-claimed.txt", nullptr, "analytics", 1, nullptr},
    {"MultiplierRewardedButton_clicked", "multiplier-video.txt", nullptr, "analytics", 1, nullptr},
    {"MultiplierRewardedButton_completed", "multiplier-video.txt", nullptr, "analytics", 1, nullptr},
    {"RareCharacterClaimRewardedButton_clicked", "rare-claimed.txt", kAfterWin, "analytics", 2, nullptr},
    {"RareCharacterClaimRewardedButton_completed", "rare-claimed.txt", kAfterWin, "analytics", 2, nullptr},
    {"ShopRewardedButton_clicked", kShopUnlock, nullptr, "analytics", 1, nullptr},
    {"ShopRewardedButton_completed", kShopUnlock, nullptr, "analytics", 1, nullptr},
    {"SpinnerSpinRewardedButton_clicked", "wheel.txt", kAfterWin, "analytics", 2, nullptr},
    {"SpinnerSpinRewardedButton_completed", "wheel.txt", kAfterWin, "analytics", 2, nullptr},
    {"UpgradeRewardedButton_clicked", UPGRADE_VIDEO("Year"), nullptr, "analytics", 2, nullptr},
    {"UpgradeRewardedButton_completed", UPGRADE_VIDEO("Year"), nullptr, "analytics", 2, nullptr},
    {"YearOfferRewardedButton_clicked", kOffer, kOfferEveryLevel, "analytics", 1, nullptr},
    {"YearOfferRewardedButton_completed", kOffer, kOfferEveryLevel, "analytics", 1, nullptr},
    {"UpgradeYear_completed", UPGRADE_VIDEO("Year"), nullptr, "analytics", 2, nullptr},
    {"UpgradeCount_completed", UPGRADE_VIDEO("Count"), nullptr, "analytics", 2, nullptr},
    {"UpgradeFireRate_completed", UPGRADE_VIDEO("FireRate"), nullptr, "analytics", 2, nullptr},
    {"UpgradeDamage_completed", UPGRADE_VIDEO("Damage"), nullptr, "analytics", 2, nullptr},
    {"UpgradeIncome_completed", UPGRADE_VIDEO("Income"), nullptr, "analytics", 2, nullptr},
    {"shop_item_claimed_with_rewarded", kShopUnlock, nullptr, "analytics", 1, nullptr},
    {"rare_character_claimed_on_level_end", "rare-claimed.txt", kAfterWin, "analytics", 2, nullptr},
    {"pet_claimed_on_level_end", "pet-claimed.txt", nullptr, "analytics", 1, nullptr},
    // Not analytics rows but the same walk: every advert impression reaches the crash service.
    {"ad_impression", "multiplier-video.txt", nullptr, "crash", -1, nullptr},
    {"custom_ad_impression", "multiplier-video.txt", nullptr, "crash", -1, nullptr},
};

// AfterWin is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EventTable : public AfterWin, public ::testing::WithParamInterface<EventRow> {};

TEST_P(EventTable, EveryRowIsSentFromItsPlace) {
    const EventRow& row = GetParam();
    // A row still waiting for its raiser shows up as skipped, neither passed nor failed.
    if (row.notYet) {
        GTEST_SKIP() << row.event << " waits for its raiser: " << row.notYet;
    }
    // A std::string, so that the comparisons below look at the text and not at addresses.
    const std::string script = row.script;
    std::vector<std::string> args;
    // This has to be tried first, or the word "after-win" would be written out as if it were JSON.
    if (row.remote == kAfterWin) {
        args = {"--remote-config", kRemote};
    } else if (row.remote) {
        args = {"--remote-config", WriteFile("remote.json", row.remote)};
    }
    if (script == "--level-aged") {
        const std::string level = WriteFile("aged.json", R"({"startingYear": 150})");
        // There is no tap in this script: starting at year 150 is enough for the event, without
        // the run beginning.
        ASSERT_EQ(Play("wait 0.2\nquit\n", {"--level", level}).status, 0);
    } else if (script == "--level-pet") {
        const std::string level = std::string(ERACROWD_TESTS_DIR) + "/levels/pet.json";
        ASSERT_EQ(Play("wait 0.5\ntap\nwait 4\nquit\n", {"--level", level}).status, 0);
    } else if (script.ends_with(".txt")) {
        // PlayFile adds the remote file itself and args is not used, so a .txt row can have no
        // remote or kAfterWin, but not JSON text.
        PlayFile(script, row.remote == kAfterWin);
    } else {
        const RunResult r = Play(script, args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto sent = Named(row.event);
    ASSERT_FALSE(sent.empty()) << row.event << " never reached events.jsonl";
    // The first sending is the one checked. multiplier-declined.txt starts level 1 and then level
    // 2, and its level_started row expects 1.
    EXPECT_EQ(sent[0]["service"], row.service);
    if (row.level > 0) {
        EXPECT_EQ(sent[0]["level"], row.level);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EventTable, ::testing::ValuesIn(kEventTable),
                         [](const ::testing::TestParamInfo<EventRow>& row) {
                             std::string name = row.param.event;
                             // gtest allows only letters, digits and underscores in a test's name.
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The milestone levels reach the attribution service when the next level loads after them.
TEST_F(AfterWin, TheTenthLevelFinishedSendsItsAttributionToken) {
    // Written to the same data directory that Play uses, so the game starts at level 10 without
    // nine levels being played.
    const RunResult set = RunBinary({"save", "set", "levelCount", "10", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    // Level 10 is also an offer level: "no thanks" leads to the offer, whose decline (shown after 3 s)
    // loads level 11.
    const RunResult r = Play(
        "wait 0.5\ntap\nwait 1\ndebug win\nwait 2.1\nclick WinToMultiplierButton\nwait 2.6\n"
        "click NextLevelButton\nwait 3.1\nclick RejectOfferButton\nwait 0.3\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps.back()["levelCount"], 11);
    std::vector<json> attribution;
    for (const json& e : Events())
        if (e["service"] == "attribution") attribution.push_back(e);
    // Exactly one: neither starting at level 10 nor loading level 11 may add another. The token
    // names the level finished, 10, padded to three digits.
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["event"], "lvl010");
}

}  // namespace
}  // namespace e2e

// One player's runs through the shipped scenes, seen from outside: the dumps, the stores, the event
// log and the debug log.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "Harness.h"

namespace e2e {
namespace {

using nlohmann::json;

// A level is won and left through the win screen's next-level button.
constexpr const char* kWinAndNext = "tap\nwait 0.5\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.2\n";

class LevelFlow : public GameRun {
  protected:
    // Every run of the shipped scenes must leave the log free of made-on-demand singletons.
    void TearDown() override {
        if (std::filesystem::exists(dataDir_ / "log.txt")) {
            const auto made = OnDemandSingletons(LogLines());
            EXPECT_TRUE(made.empty()) << "first: " << made.front();
        }
        GameRun::TearDown();
    }

    int CountEvents(const std::string& name) const {
        int n = 0;
        for (const json& e : Events()) n += e.value("event", "") == name ? 1 : 0;
        return n;
    }
    std::vector<json> EventsNamed(const std::string& name) const {
        std::vector<json> out;
        for (const json& e : Events())
            if (e.value("event", "") == name) out.push_back(e);
        return out;
    }
};

TEST_F(LevelFlow, AFreshStartLandsInTheFirstLevelBeforeTheStartAndTheTapStartsTheRun) {
    const RunResult r = Play("dump\nwait 0.1\ndump\nbuttons\ntap\nwait 0.1\ndump\nbuttons\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    EXPECT_EQ(r.dumps[0]["scene"], 0);
    const json& before = r.dumps[1];
    EXPECT_EQ(before["scene"], 2);
    EXPECT_EQ(before["uiState"], "BEFORESTART");
    EXPECT_EQ(before["levelCount"], 1);
    EXPECT_EQ(before["isLevelStarted"], false);
    EXPECT_EQ(before["isLevelEnded"], false);
    EXPECT_EQ(before["money"], 0);
    EXPECT_EQ(before["timeScale"], 1);

    ASSERT_EQ(r.buttons.size(), 2u);
    const auto has = [](const std::vector<std::string>& v, const char* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    EXPECT_TRUE(has(r.buttons[0], "TapToStart"));
    EXPECT_TRUE(has(r.buttons[0], "SettingsButton"));
    EXPECT_TRUE(has(r.buttons[0], "ShopButton"));
    EXPECT_FALSE(has(r.buttons[0], "NextLevelButton"));

    // The run is on: the before-start panel is gone but the state stays BEFORESTART.
    const json& running = r.dumps[2];
    EXPECT_EQ(running["isLevelStarted"], true);
    EXPECT_EQ(running["uiState"], "BEFORESTART");
    EXPECT_FALSE(has(r.buttons[1], "TapToStart"));

    EXPECT_EQ(CountLog("Skipping to scene number 1"), 1);
    EXPECT_EQ(CountEvents("level_started"), 1);
}

// The crowd holds still before the tap, then runs forward on its own; a drag steers it sideways.
TEST_F(LevelFlow, TheCrowdRunsAfterTheTapAndTheDragSteersIt) {
    const RunResult r = Play(
        "wait 0.2\ndrag 300 0.3\nwait 0.5\ndump\ntap\nwait 0.5\ndump\ndrag 100 0.3\ndump\n"
        "drag -200 0.3\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    const auto x = [&](int i) { return r.dumps[i]["crowdPosition"][0].get<double>(); };
    const auto z = [&](int i) { return r.dumps[i]["crowdPosition"][2].get<double>(); };
    EXPECT_EQ(r.dumps[0]["crowdCount"], 1);
    EXPECT_EQ(x(0), 0.0) << "no steering before the start";
    EXPECT_EQ(z(0), 0.0);
    EXPECT_GT(z(1), 0.0);
    EXPECT_GT(x(2), x(1)) << "a drag to the right moves the crowd right";
    EXPECT_LT(x(3), x(2));
    EXPECT_GT(z(3), z(2));
}

// A crowd steered a pixel left and back stands a hair left of the line: the dump shows 0.0, never -0.0.
TEST_F(LevelFlow, DumpsShowNoNegativeZero) {
    const RunResult r = Play("wait 0.2\ntap\ndrag -1 0.2\ndrag 1 0.2\ndump\ndrag -11 0.2\ndrag 11 0.2\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("-0.0,"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("-0.0]"), std::string::npos) << r.out;
}

// The rating request is looked at once per level load, and the player sees the card it announces, once
// per installation.
TEST_F(LevelFlow, TheRatingRequestIsCheckedOncePerLevelAndShownOnce) {
    const std::string remote = WriteFile("rate.json", R"({"RateUsPopupLevel": 2})");
    const auto has = [](const std::vector<std::string>& v, const char* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    RunResult r = Play(std::string("wait 0.2\nbuttons\n") + kWinAndNext + "buttons\nclick RateUsLaterButton\n" +
                           "buttons\ntap\nwait 0.5\ndump\nquit\n",
                       {"--remote-config", remote});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.buttons.size(), 3u);
    EXPECT_FALSE(has(r.buttons[0], "RateUsButton")) << "level 1 is not the rating level";
    EXPECT_TRUE(has(r.buttons[1], "RateUsButton"));
    EXPECT_TRUE(has(r.buttons[1], "RateUsLaterButton"));
    EXPECT_FALSE(has(r.buttons[2], "RateUsButton")) << "Later puts the card away";
    EXPECT_EQ(r.dumps[0]["isLevelStarted"], true) << "the run starts as before";
    EXPECT_EQ(CountLog("AdManager.RateUsPopup"), 2) << "once for each level loaded";
    EXPECT_EQ(CountLog("Please rate us!"), 1);

    r = Play("wait 0.2\nbuttons\n", {"--remote-config", remote});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.buttons[0], "RateUsButton")) << "asked once per installation";
    EXPECT_EQ(CountLog("Please rate us!"), 1);
}

TEST_F(LevelFlow, FirstStartSettingsAreSavedAndTogglesAreRememberedAcrossRuns) {
    // No remote record: sound off (so all audio is paused), haptics on, both saved at once.
    RunResult r = Play(
        "wait 0.2\ndump\nclick SettingsButton\nwait 0.5\nclick SoundToggle\nclick HapticToggle\n"
        "wait 0.5\nclick SettingsCloseButton\nwait 0.5\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["audioPaused"], true);
    const json saved = SaveList();
    EXPECT_EQ(saved["SOUND"], true);
    EXPECT_EQ(saved["HAPTIC"], false);

    // The next start reads the saved settings, not the first-start defaults: sound on, audio playing.
    r = Play("wait 0.2\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["audioPaused"], false);
    EXPECT_EQ(SaveList()["SOUND"], true);
}

TEST_F(LevelFlow, ARemoteSettingsRecordDecidesOnlyTheFirstStart) {
    const std::string soundOn = WriteFile(
        "on.json", R"({"SettingsOptions": {"isSoundEnabledOnStart": true, "isHapticEnabledOnStart": false}})");
    RunResult r = Play("wait 0.2\ndump\nquit\n", {"--remote-config", soundOn});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["audioPaused"], false);
    EXPECT_EQ(SaveList()["SOUND"], true);
    EXPECT_EQ(SaveList()["HAPTIC"], false);

    const std::string soundOff = WriteFile("off.json", R"({"SettingsOptions": {"isSoundEnabledOnStart": false}})");
    r = Play("wait 0.2\ndump\nquit\n", {"--remote-config", soundOff});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["audioPaused"], false) << "the saved setting wins over a changed remote value";
}

// The money is saved on quit and every 10 s of real time; a run killed in between keeps the last save.
TEST_F(LevelFlow, MoneyIsSavedOnQuitAndEveryTenSeconds) {
    // Killed 5 s after earning: the periodic save has not come round yet.
    RunResult r = Play("wait 0.2\ndebug money\nwait 5\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["money"], 10000000);
    EXPECT_EQ(SaveList().value("Money", 0.0), 0.0);

    // Killed after the 10-second save: kept, although the game never quit.
    r = Play("wait 0.2\ndebug money\nwait 10.5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SaveList().value("Money", 0.0), 10000000.0);

    // Quit 5 s after earning: saved on the way out.
    r = Play("wait 0.2\ndebug money\nwait 5\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SaveList().value("Money", 0.0), 20000000.0);

    // A later run starts with it; the money earned in a level starts again at 0.
    r = Play("wait 0.2\ndump\n");
    EXPECT_EQ(r.dumps[0]["money"], 20000000);
    EXPECT_EQ(r.dumps[0]["scoreInLevel"], 0);
}

// The shop hides the money panel; the periodic save must come back with the panel, or money earned
// after one visit is lost when the game is killed.
TEST_F(LevelFlow, TheMoneySaveOutlivesAVisitToTheShop) {
    const RunResult r =
        Play("wait 0.2\nclick ShopButton\nwait 0.2\nclick ShopCloseButton\nwait 0.2\ndebug money\nwait 21\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SaveList().value("Money", 0.0), 10000000.0);
}

TEST_F(LevelFlow, TheNextLevelCountsAndSavesTheLevelAndScene) {
    const RunResult r = Play(std::string("wait 0.2\n") + kWinAndNext + "dump\n" + kWinAndNext + "dump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["scene"], 3);
    EXPECT_EQ(r.dumps[0]["levelCount"], 2);
    EXPECT_EQ(r.dumps[0]["uiState"], "BEFORESTART");
    EXPECT_EQ(r.dumps[0]["isLevelStarted"], false);
    EXPECT_EQ(r.dumps[1]["scene"], 4);
    EXPECT_EQ(r.dumps[1]["levelCount"], 3);
    const json saved = SaveList();
    EXPECT_EQ(saved["levelCount"], 3);
    EXPECT_EQ(saved["sceneToLoad"], 4);
    EXPECT_EQ(PrefsList()["InfiniteLoopLevelCount"], 3);
    const auto completed = EventsNamed("level_completed");
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0]["level"], 1);
    EXPECT_EQ(completed[1]["level"], 2);
}

TEST_F(LevelFlow, TheNextLevelSkipsScenesTheRemoteSwitchesTurnOff) {
    // Moving forward, scene i answers to switch i - 1: switch 2 off skips scene 3.
    const std::string remote =
        WriteFile("levels.json", R"({"LevelOptions": {"levelConfigs": [{"index": 2, "isEnabled": false}]}})");
    const RunResult r = Play(std::string("wait 0.2\n") + kWinAndNext + "dump\n", {"--remote-config", remote});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["scene"], 4);
    EXPECT_EQ(r.dumps[0]["levelCount"], 2);
    EXPECT_EQ(SaveList()["sceneToLoad"], 4);
}

// After the last scene (19) the loop restarts at levelToLoopFrom + 1, or at scene 16 without a value.
TEST_F(LevelFlow, AfterTheLastSceneTheLoopStartIsFollowed) {
    struct Case {
        const char* remote;
        int expectScene;
    } cases[] = {
        {R"({"LevelOffer": {"isActive": false}})", 16},
        {R"({"LevelOffer": {"isActive": false}, "LevelOptions": {"levelConfigs": [], "levelToLoopFrom": 10}})", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        TearDown();
        SetUp();
        const std::string remote = WriteFile("remote.json", c.remote);
        std::string script = "wait 0.2\n";
        for (int level = 1; level <= 18; ++level) script += kWinAndNext;
        script += "dump\nquit\n";
        const RunResult r = Play(script, {"--remote-config", remote});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u);
        EXPECT_EQ(r.dumps[0]["scene"], c.expectScene);
        EXPECT_EQ(r.dumps[0]["levelCount"], 19);
        EXPECT_EQ(SaveList()["sceneToLoad"], c.expectScene);
    }
}

// Every fifth level the next-level button opens the year offer; declining it, which becomes possible
// after 3 s, goes on to the next level.
TEST_F(LevelFlow, TheOfferAfterTheFifthLevelCanBeDeclined) {
    std::string script = "wait 0.2\n";
    for (int level = 1; level <= 5; ++level) script += kWinAndNext;
    script += "dump\nbuttons\nwait 3\nclick RejectOfferButton\nwait 0.2\ndump\nquit\n";
    const RunResult r = Play(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["uiState"], "LEVEL_OFFER");
    EXPECT_EQ(r.dumps[0]["scene"], 6) << "the offer stands over the fifth level's scene";
    ASSERT_EQ(r.buttons.size(), 1u);
    EXPECT_EQ(r.buttons[0], (std::vector<std::string>{"OfferAcceptButton"})) << "no decline before 3 s";
    EXPECT_EQ(r.dumps[1]["scene"], 7);
    EXPECT_EQ(r.dumps[1]["levelCount"], 6);
    EXPECT_EQ(r.dumps[1]["uiState"], "BEFORESTART");
}

TEST_F(LevelFlow, ALossShowsTheLostScreenAfterTheFailDelayAndReloadKeepsTheLevel) {
    const RunResult r = Play(std::string("wait 0.2\n") + kWinAndNext +
                             "tap\nwait 1\ndebug fail\ndump\nwait 1.4\ndump\nwait 0.2\ndump\nbuttons\n"
                             "click ReloadButton\nwait 0.2\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    // At once: decided and stopped, the screen still the running one.
    EXPECT_EQ(r.dumps[0]["isLevelEnded"], true);
    EXPECT_EQ(r.dumps[0]["uiState"], "BEFORESTART");
    EXPECT_EQ(r.dumps[1]["uiState"], "BEFORESTART") << "1.4 s is before the 1.5 s fail delay";
    EXPECT_EQ(r.dumps[2]["uiState"], "LOST");
    ASSERT_EQ(r.buttons.size(), 1u);
    EXPECT_NE(std::find(r.buttons[0].begin(), r.buttons[0].end(), "ReloadButton"), r.buttons[0].end());
    // The reload: the same scene and level, a fresh before-start phase.
    EXPECT_EQ(r.dumps[3]["scene"], 3);
    EXPECT_EQ(r.dumps[3]["levelCount"], 2);
    EXPECT_EQ(r.dumps[3]["uiState"], "BEFORESTART");
    EXPECT_EQ(r.dumps[3]["isLevelEnded"], false);
    EXPECT_EQ(SaveList()["levelCount"], 2);

    const auto failed = EventsNamed("level_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["level"], 2);
    const auto lose = EventsNamed("lose_position");
    ASSERT_EQ(lose.size(), 1u);
    EXPECT_EQ(lose[0]["level"], 2);
    EXPECT_TRUE(lose[0]["params"].contains("position"));
    // The interstitial attempt after 0.5 s.
    EXPECT_EQ(CountLog("AD STARTED"), 1);
}

TEST_F(LevelFlow, AnOpenInterstitialPausesTheGameUntilItCloses) {
    // Sound on from the first start (so audio plays), and a countdown of 0 from level 1 on: every
    // attempt shows an interstitial.
    const std::string remote = WriteFile("ads.json", R"({"SettingsOptions": {"isSoundEnabledOnStart": true},
        "InterstitialTimerCountDown": 0, "InterstitialMinStartingLevel": 0})");
    const RunResult r = Play(
        "wait 0.2\ntap\nwait 0.5\ndump\ndebug fail\nwait 0.6\ndump\nwait 5\ndump\n"
        "ad close\nwait 0.1\ndump\nwait 1.5\ndump\n",
        {"--remote-config", remote});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 5u);
    EXPECT_EQ(r.dumps[0]["audioPaused"], false);
    EXPECT_EQ(r.dumps[0]["advertOpen"], nullptr);
    EXPECT_EQ(r.dumps[1]["advertOpen"], "interstitial");
    EXPECT_EQ(r.dumps[1]["timeScale"], 0);
    EXPECT_EQ(r.dumps[1]["audioPaused"], true);
    // Game time stands: the lost screen waits although the fail delay has passed on the clock.
    EXPECT_EQ(r.dumps[2]["advertOpen"], "interstitial");
    EXPECT_EQ(r.dumps[2]["uiState"], "BEFORESTART");
    EXPECT_EQ(r.dumps[3]["advertOpen"], nullptr);
    EXPECT_EQ(r.dumps[3]["timeScale"], 1);
    EXPECT_EQ(r.dumps[3]["audioPaused"], false);
    EXPECT_EQ(r.dumps[4]["uiState"], "LOST");
    EXPECT_GE(CountLog("Showing Interstitial"), 1);
}

TEST_F(LevelFlow, NoInterstitialOpensWhileTheScriptSaysNoneIsReady) {
    const std::string remote =
        WriteFile("ads.json", R"({"InterstitialTimerCountDown": 0, "InterstitialMinStartingLevel": 0})");
    const RunResult r = Play(
        "ad interstitial-ready off\nwait 0.2\ntap\nwait 0.5\ndebug fail\nwait 0.6\ndump\n"
        "wait 1\ndump\n",
        {"--remote-config", remote});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["advertOpen"], nullptr);
    EXPECT_EQ(r.dumps[0]["timeScale"], 1);
    EXPECT_EQ(r.dumps[1]["uiState"], "LOST");
    EXPECT_EQ(CountLog("Attempt to Show Interstitial"), 1);
    EXPECT_EQ(CountLog("Showing Interstitial"), 0);
}

TEST_F(LevelFlow, ARestartResumesAtTheSavedSceneAndLevel) {
    RunResult r = Play(std::string("wait 0.2\n") + kWinAndNext + kWinAndNext + "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Play("wait 0.2\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["scene"], 4);
    EXPECT_EQ(r.dumps[0]["levelCount"], 3);
    EXPECT_EQ(r.dumps[0]["uiState"], "BEFORESTART");
    // Both runs went start scene, hand-over, saved scene.
    EXPECT_EQ(CountLog("Skipping to scene number 1"), 2);
}

// A save from a longer build names a scene this one lacks: the first level, not an empty screen.
TEST_F(LevelFlow, ASavedSceneThisBuildLacksFallsBackToTheFirstLevel) {
    const RunResult set = RunBinary({"save", "set", "sceneToLoad", "99", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    const RunResult r = Play("wait 0.2\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["scene"], 2);
    EXPECT_EQ(r.dumps[0]["uiState"], "BEFORESTART");
    EXPECT_EQ(CountLog("Saved scene 99 is not a level scene of this build (levels are 2 to 19); loading scene 2"), 1);
}

// A level that starts past the first age announces that age as the scene is made, before the level
// manager has restored the level number: the event still carries the saved level.
TEST_F(LevelFlow, TheAgeAnnouncedAtTheStartCarriesTheSavedLevel) {
    const RunResult set = RunBinary({"save", "set", "levelCount", "3", "--data-dir", dataDir_.string()});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string level = WriteFile("aged.json", R"({"startingYear": 150})");
    const RunResult r = Play("wait 0.2\ndump\n", {"--level", level});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["levelCount"], 3);
    const auto evolved = EventsNamed("user_evolved_age");
    ASSERT_EQ(evolved.size(), 1u);
    EXPECT_EQ(evolved[0]["params"]["Age"], "SecondAge");
    EXPECT_EQ(evolved[0]["level"], 3);
}

TEST_F(LevelFlow, ALevelFileGivenOnTheCommandLineIsPlayedFirstWhateverTheSave) {
    RunResult r = Play(std::string("wait 0.2\n") + kWinAndNext + "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string level =
        WriteFile("quick.json", R"({"winUIDelay": 0.5, "failUIDelay": 0.25, "startingYear": 150})");
    r = Play("wait 0.2\ndump\ntap\nwait 0.2\ndebug fail\nwait 0.3\ndump\n", {"--level", level});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["scene"], 2);
    EXPECT_EQ(r.dumps[0]["levelCount"], 2) << "the level number still comes from the save";
    EXPECT_EQ(r.dumps[0]["year"], 150);
    EXPECT_EQ(r.dumps[0]["age"], "SecondAge") << "100 is the second age's first year";
    EXPECT_EQ(r.dumps[1]["uiState"], "LOST") << "the file's 0.25 s fail delay";
}

// The shop opens over the before-start screen or the win screen and closing it returns there; the money
// panel is hidden while it is open.
TEST_F(LevelFlow, TheShopReturnsToTheScreenItWasOpenedFrom) {
    const RunResult r = Play(
        "wait 0.2\nclick ShopButton\nwait 0.1\ndump\nbuttons\nclick ShopCloseButton\nwait 0.1\n"
        "dump\ntap\nwait 0.5\ndebug win\nwait 2.1\nclick ShopButton\nwait 0.1\ndump\n"
        "click ShopCloseButton\nwait 0.1\ndump\nbuttons\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(r.dumps[0]["uiState"], "SHOP");
    EXPECT_EQ(r.dumps[0]["money"], 0) << "the money is still read while its panel is hidden";
    ASSERT_EQ(r.buttons.size(), 2u);
    for (const std::string& b : r.buttons[0])
        EXPECT_TRUE(b.rfind("Shop", 0) == 0 || b.find("Tab") != std::string::npos)
            << b << ": nothing behind the shop can be pressed";
    EXPECT_EQ(r.dumps[1]["uiState"], "BEFORESTART");
    EXPECT_EQ(r.dumps[2]["uiState"], "SHOP");
    EXPECT_EQ(r.dumps[3]["uiState"], "WON");
    EXPECT_NE(std::find(r.buttons[1].begin(), r.buttons[1].end(), "WinToMultiplierButton"), r.buttons[1].end());
    EXPECT_EQ(CountEvents("shop_open_button_clicked"), 2);
}

// The same script, seed and starting state give the same run: the replays QA relies on.
TEST_F(LevelFlow, ARunRepeatsExactly) {
    const std::string script = std::string("wait 0.2\ntap\ndrag 150 0.4\nwait 1\ndump\n") + kWinAndNext +
                               "tap\nwait 0.7\ndebug fail\nwait 2\ndump\nquit\n";
    const auto once = [&] {
        TearDown();
        SetUp();
        const RunResult r = Play(script, {"--seed", "7"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::string events;
        for (const json& e : Events()) events += e.dump() + "\n";
        return std::make_tuple(r.out, events, LogLines());
    };
    const auto first = once();
    const auto second = once();
    EXPECT_FALSE(std::get<0>(first).empty());
    EXPECT_EQ(std::get<0>(first), std::get<0>(second));
    EXPECT_EQ(std::get<1>(first), std::get<1>(second));
    EXPECT_EQ(std::get<2>(first), std::get<2>(second));
}

// Every screen and button of a level, the pause notifications and a restart: nothing the scenes reach
// may have to be made on demand (the fixture's TearDown reads the log).
TEST_F(LevelFlow, EveryScreenAndButtonWorksWithTheManagersTheScenesPlace) {
    RunResult r = Play(
        "wait 0.2\nclick SettingsButton\nwait 0.3\nclick SoundToggle\nclick HapticToggle\n"
        "click SettingsCloseButton\nwait 0.3\npause\nwait 1\nresume\ntap\nwait 0.5\ndebug win\n"
        "wait 2.1\ndump\nclick WinToMultiplierButton\nwait 2.6\ndump\nclick NextLevelButton\nwait 0.3\n"
        "dump\nclick ShopButton\nwait 0.3\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(r.dumps[0]["uiState"], "WON");
    EXPECT_EQ(r.dumps[1]["uiState"], "MULTIPLIERWIN");
    EXPECT_EQ(r.dumps[2]["scene"], 3);
    EXPECT_EQ(r.dumps[3]["uiState"], "SHOP");
    r = Play("wait 0.2\ndump\n");
    EXPECT_EQ(r.dumps[0]["scene"], 3);
    EXPECT_EQ(CountLog("tracker start"), 5) << "one tracker for each scene after the start scene";
}

}  // namespace
}  // namespace e2e

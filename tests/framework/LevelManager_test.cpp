/*
 * Drives level progression through a running engine: the choice of the following scene, what is
 * saved when a level ends, and how the start-up scenes hand over to a saved level. The scene
 * choice is checked as a plain table, while the flow cases write save keys, load a level and then
 * call LoadNextScene or click a button. Saves must be written before the load, because the
 * counters are read from them as the scene loads. A requested scene change shows after the
 * engine's next step, so the checks before and after that step see different scenes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "LevelFixture.h"
#include "config/RemoteConfigRecords.h"
#include "framework/LevelHandler.h"
#include "framework/LevelTracker.h"
#include "framework/LoadSceneAsync.h"
#include "framework/StartScene.h"
#include "platform/Debug.h"
#include "platform/PrefsStore.h"

namespace {

using flowtest::FlowTest;

// Builds a remote record from pairs of index and switch. In the cases below a loopFrom of 10 makes
// scene 11 the loop start, while 0 and -1 both leave it at scene 16.
LevelConfigRemoteData Switches(std::vector<std::pair<int, bool>> entries, int loopFrom = 0) {
    LevelConfigRemoteData c;
    for (auto [index, enabled] : entries) c.levelConfigs.push_back(LevelConfig{index, enabled});
    c.levelToLoopFrom = loopFrom;
    return c;
}

// One row of the choice table. An empty config stands for no remote record, and an expected value
// of -1 means that no scene qualifies.
struct ChoiceCase {
    const char* what;
    int active;
    int sceneCount;
    std::optional<LevelConfigRemoteData> config;
    int expected;
};

// In the forward scan, switch i governs scene i + 1: from scene 5, switch 5 off skips scene 6 and
// gives 7. Once past the last scene, switch i governs scene i itself. From scene 17 of 20, switch
// 17 rules out 18, scene 19 is the last and is not examined, so the result is the loop start, 16.
// The loop level at the integer maximum guards the step of adding one to it, which would overflow.
TEST(NextSceneChoice, HonoursSwitchesAndTheLoopStart) {
    const ChoiceCase cases[] = {
        {"no remote record: the next scene", 5, 20, std::nullopt, 6},
        {"switch 5 off: scene 6 skipped, 7 has no entry", 5, 20, Switches({{5, false}}), 7},
        {"an entry for another index changes nothing", 5, 20, Switches({{9, false}}), 6},
        {"an enabled entry", 5, 20, Switches({{5, true}}), 6},
        {"last scene, loop from 10: scene 11", 19, 20, Switches({}, 10), 11},
        {"last scene, no record: scene 16", 19, 20, std::nullopt, 16},
        {"last scene, loop level -1 means no loop level: 16", 19, 20, Switches({}, -1), 16},
        {"after the last scene switch i governs scene i", 19, 20, Switches({{16, false}}), 17},
        {"the forward scan never examines the last scene and wraps to the loop "
         "start",
         17, 20, Switches({{17, false}, {18, true}}), 16},
        {"loop start past the end of a short build: nothing qualifies", 9, 10, std::nullopt, -1},
        {"every loop scene switched off: nothing qualifies", 19, 20,
         Switches({{16, false}, {17, false}, {18, false}, {19, false}}), -1},
        {"a loop level at the top of the integers is past every build", 19, 20,
         Switches({}, std::numeric_limits<int>::max()), -1},
    };
    // The function takes a pointer to the record, so an empty optional is passed as null rather
    // than as an empty record.
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(LevelManager::ChooseNextScene(c.active, c.sceneCount, c.config ? &*c.config : nullptr), c.expected)
            << c.what;
}

// Ending level 4 in scene 5 must save level 5 and scene 6, then announce the change, and replace
// the scene last. A listener on the event reads the save and the active scene at the moment of the
// announcement to pin that order.
TEST_F(FlowTest, NextLevelCountsSavesAnnouncesAndLoadsTheNextScene) {
    MakeBuild(20);
    store().Save("levelCount", 4);
    Load(5);
    EXPECT_EQ(LevelManager::levelCount.get(), 4);
    EXPECT_EQ(CountEvents("level_started"), 1);

    int announced = 0;
    int sceneWhenAnnounced = -1;
    // Its address identifies the listener, so the same address removes it at the end. The callback
    // refers to locals of this test and must not stay registered beyond them.
    int key = 0;
    LevelManager::onLoadNextLevel->Add(&key, [&] {
        ++announced;
        sceneWhenAnnounced = engine::SceneManager::GetActiveScene().buildIndex;
        // The level and its scene are saved together, before anyone hears of the change.
        EXPECT_EQ(store().Load("levelCount", 0), 5);
        EXPECT_EQ(store().Load("sceneToLoad", 0), 6);
    });
    LevelManager::LoadNextScene();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(sceneWhenAnnounced, 5);  // raised before the load
    EXPECT_EQ(store().Load("levelCount", 0), 5);
    EXPECT_EQ(store().Load("sceneToLoad", 0), 6);
    EXPECT_EQ(LevelManager::infiniteLoopLevelCount.get(), 2);

    e.Step(1.0f / 60.0f);  // the load happens at the end of the frame
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 6);
    EXPECT_EQ(LevelManager::levelCount.get(), 5);
    EXPECT_EQ(LevelManager::nextSceneToLoad.get(), 6);
    // The first event came from loading scene 5 and the second from scene 6, which reports the new
    // level number.
    EXPECT_EQ(CountEvents("level_started"), 2);
    EXPECT_EQ(LastEvent("level_started")->level, 5);
    LevelManager::onLoadNextLevel->Remove(&key);
}

// Adding one to the largest int is undefined behaviour in C++, so both counters must stay at the
// top. The scene still advances, from 5 to 6.
TEST_F(FlowTest, TheLevelNumberStopsAtItsTopInsteadOfWrapping) {
    constexpr int kTop = std::numeric_limits<int>::max();
    MakeBuild(20);
    store().Save("levelCount", kTop);
    engine::Prefs().Save("InfiniteLoopLevelCount", kTop);
    Load(5);
    // Set in memory as well as in the preferences, so the step begins at the top whichever of the
    // two it starts from.
    LevelManager::infiniteLoopLevelCount = kTop;
    LevelManager::LoadNextScene();
    EXPECT_EQ(store().Load("levelCount", 0), kTop);
    EXPECT_EQ(store().Load("sceneToLoad", 0), 6);
    EXPECT_EQ(engine::Prefs().Load("InfiniteLoopLevelCount", 0), kTop);
}

TEST_F(FlowTest, NextLevelClearsTheLevelsListsAndSendsTheMilestoneOfTheFinishedLevel) {
    MakeBuild(20);
    store().Save("levelCount", 10);
    Load(3);
    // Gives the spawner's list an entry, since a count of 0 after LoadNextScene would prove
    // nothing for a list that was empty anyway.
    Spawner::I().activeObjects.emplace_back(&engine::CreateGameObject("member"));
    LevelManager::LoadNextScene();
    EXPECT_EQ(Spawner::I().GetCount(), 0);
    EXPECT_EQ(CountEvents("lvl010"), 1);  // the milestone token of level 10
    // Carries out the pending load, so the second call ends level 11 and not level 10 again.
    e.Step(1.0f / 60.0f);
    LevelManager::LoadNextScene();
    EXPECT_EQ(CountEvents("lvl010"), 1);  // level 11 is no milestone
}

// The click requests the reload and the following step performs it. Level 7 must survive both in
// memory and in the save, because a lost level is played again under its own number.
TEST_F(FlowTest, ReloadKeepsTheLevelNumberAndTheScene) {
    MakeBuild(20);
    store().Save("levelCount", 7);
    Load(8);
    ShowPanel(UIState::LOST);
    ASSERT_TRUE(level.reload->Click());
    e.Step(1.0f / 60.0f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 8);
    EXPECT_EQ(LevelManager::levelCount.get(), 7);
    EXPECT_EQ(store().Load("levelCount", 0), 7);
}

// Scene 5 is the last of six and the default loop start, 16, lies past the end, so no scene can be
// chosen. The level number still goes from 1 to 2 while scene 5 is saved and loaded again.
TEST_F(FlowTest, AShortBuildWithNoLoopSceneReplaysTheLastLevelInsteadOfStalling) {
    MakeBuild(6);
    Load(5);
    LevelManager::LoadNextScene();
    e.Step(1.0f / 60.0f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 5);
    EXPECT_EQ(store().Load("levelCount", 0), 2);
    EXPECT_EQ(store().Load("sceneToLoad", 0), 5);
    EXPECT_TRUE(engine::Debug::Contains("No enabled level scene follows scene 5 in a build of 6 scenes"));
}

// The state is first made dirty: boosts on, a pickup marked and a level count of 99 that was not
// saved. Handling the load must bring the count back to the saved 3 and clear the rest.
TEST_F(FlowTest, SceneLoadRestoresTheCountersAndClearsTheLevelsBoostsAndPickups) {
    MakeBuild(4);
    store().Save("levelCount", 3);
    store().Save("sceneToLoad", 2);
    Load(2);
    CrowdController::I().isDamageBoosted = true;
    CrowdController::I().currentDamageRateBoostAmount = 2;
    ObjectShowOnUI::I().isPetCollected = true;
    LevelManager::levelCount = 99;
    // What a scene load does to the scene's managers, without replacing the
    // scene.
    engine::SceneManager::sceneLoaded().Invoke(engine::SceneManager::GetActiveScene(), engine::LoadSceneMode::Single);
    EXPECT_EQ(LevelManager::levelCount.get(), 3);
    EXPECT_EQ(LevelManager::nextSceneToLoad.get(), 2);
    EXPECT_FALSE(CrowdController::I().isDamageBoosted);
    EXPECT_EQ(CrowdController::I().currentDamageRateBoostAmount, 0);
    EXPECT_FALSE(ObjectShowOnUI::I().isPetCollected);
    EXPECT_EQ(level.lm->state(), LevelState::INIT);
}

// The click counts as handled, yet it opens the offer instead of ending the level: scene 4 stays
// active and the saved level stays 5.
TEST_F(FlowTest, NextLevelButtonOpensTheLevelOfferWhenItIsDue) {
    MakeBuild(10);
    store().Save("levelCount", 5);  // the default offer comes at level 5
    Load(4);
    ShowPanel(UIState::WON);
    ASSERT_TRUE(level.nextLevel->Click());
    e.Step(1.0f / 60.0f);
    EXPECT_EQ(level.ui->state(), UIState::LEVEL_OFFER);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 4);
    EXPECT_EQ(store().Load("levelCount", 0), 5);
}

// The win screen's button must not ask for an advert even with a pickup marked. The multiplier
// screen's decline must ask because of the pickup, although the placement names another moment.
TEST_F(FlowTest, OnlyTheMultiplierDeclineAsksForAnInterstitialAndItDoesForAPickupWhateverThePlacement) {
    MakeBuild(10);
    store().Save("levelCount", 3);
    Load(4);
    RemoteConfigData::I().interstitialOptions = InterstitialOptions{"OnLevelEnd", 0};
    AdManager::I().interstitialCounter = 0;
    ObjectShowOnUI::I().isPetCollected = true;
    ShowPanel(UIState::WON);
    ASSERT_TRUE(level.nextLevel->Click());
    EXPECT_FALSE(engine::Debug::Contains("Attempt to Show Interstitial"));
    // Performs the load that the click requested. The scene is rebuilt, so the handles in `level`
    // now point at the new scene's parts.
    e.Step(1.0f / 60.0f);

    ShowPanel(UIState::MULTIPLIERWIN);
    e.RunSeconds(2.6f);  // the decline comes after its delay
    // Marked a second time because the scene load in between cleared the flag.
    ObjectShowOnUI::I().isPetCollected = true;
    AdManager::I().interstitialCounter = 0;
    ASSERT_TRUE(level.noThanks->Click());
    EXPECT_TRUE(engine::Debug::Contains("Attempt to Show Interstitial"));
}

// No pickup is marked here, unlike the case above, so the request has to come from the placement.
TEST_F(FlowTest, MultiplierDeclineAsksForAnInterstitialAfterTheMultiplierByPlacement) {
    MakeBuild(10);
    store().Save("levelCount", 3);
    Load(4);
    RemoteConfigData::I().interstitialOptions = InterstitialOptions{"AfterMultiplier", 0};
    ShowPanel(UIState::MULTIPLIERWIN);
    e.RunSeconds(2.6f);  // the decline comes after its delay
    AdManager::I().interstitialCounter = 0;
    ASSERT_TRUE(level.noThanks->Click());
    EXPECT_TRUE(engine::Debug::Contains("Attempt to Show Interstitial"));
}

// A five-scene build for the start-up path: the start scene at 0, the hand-over scene at 1 and
// empty level scenes from 2 to 4.
struct StartupChain : ::testing::Test {
    StartupChain() { engine::Debug::ClearCaptured(); }
    engine::Engine e;
    // Sets the list through the static scene manager, so it applies to the engine that is current
    // at the time of the call. The scene functions run later, after this method has returned,
    // which is why they hold the template and the number by value.
    void Build(int skipTo) {
        auto tracker =
            engine::MakeTemplate("LevelTracker", [](engine::GameObject& g) { g.AddComponent<LevelTracker>(); });
        engine::SceneManager::SetBuildList({
            engine::SceneDef{"Start",
                             [tracker, skipTo] {
                                 auto& s = engine::CreateGameObject("StartScene").AddComponent<StartScene>();
                                 s.levelTracker = tracker;
                                 s.skipToSceneNumber = skipTo;
                             }},
            engine::SceneDef{"Handover", [] { engine::CreateGameObject("LevelHandler").AddComponent<LevelHandler>(); }},
            engine::SceneDef{"L2", nullptr},
            engine::SceneDef{"L3", nullptr},
            engine::SceneDef{"L4", nullptr},
        });
    }
    int Active() const { return engine::SceneManager::GetActiveScene().buildIndex; }
};

// Scene 0 skips to scene 1, whose handler reads the saved 4 and loads it. Each load needs a frame
// to take effect, so several frames are run.
TEST_F(StartupChain, ARestartThroughTheHandOverSceneResumesTheSavedScene) {
    Build(1);
    engine::Saves().Save("sceneToLoad", 4);
    e.LoadSceneImmediate(0);
    e.RunFrames(3);
    EXPECT_EQ(Active(), 4);
    EXPECT_TRUE(engine::Debug::Contains("Skipping to scene number 1"));
    EXPECT_NE(e.Find("StartScene"), nullptr);  // it survives the loads
    EXPECT_NE(e.Find("LevelTracker(Clone)"), nullptr);
}

// The four values cover an index past the end, the hand-over scene, the start scene and a negative
// index. Each must lead to scene 2.
TEST_F(StartupChain, ASavedSceneThisBuildLacksFallsBackToTheFirstLevel) {
    for (int saved : {99, 1, 0, -3}) {
        // Made before Build and Save so that both act with this engine as the current one. The
        // logged message carries the saved number, so one round cannot pass on another's text.
        engine::Engine fresh;
        Build(1);
        engine::Saves().Save("sceneToLoad", saved);
        fresh.LoadSceneImmediate(0);
        fresh.RunFrames(3);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 2) << "saved " << saved;
        EXPECT_TRUE(engine::Debug::Contains(fmt::format("Saved scene {} is not a level scene", saved)));
    }
}

// With 2 the start scene goes straight to the first level. With 0 it goes to scene 1 and arrives
// at scene 2 through the handler, so the final scene is the same and the log has to show that no
// skip took place.
TEST_F(StartupChain, DefaultsSkipPastTheHandOverAndNonPositiveMeansTheNextScene) {
    Build(2);
    e.LoadSceneImmediate(0);
    e.RunFrames(2);
    EXPECT_EQ(Active(), 2);

    engine::Engine e2;
    Build(0);
    e2.LoadSceneImmediate(0);
    e2.RunFrames(2);
    // Scene 1's handler then loads "sceneToLoad", 2 by default.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_FALSE(engine::Debug::Contains("Skipping to scene number 0"));
}

TEST_F(StartupChain, EachLevelSceneGetsItsOwnTrackerThatDiesWithIt) {
    Build(2);
    e.LoadSceneImmediate(0);
    e.RunFrames(3);
    // Drops the messages of the first level's tracker, so the start and finish found below belong
    // to the change to scene 3.
    engine::Debug::ClearCaptured();
    engine::SceneManager::LoadScene(3);
    e.RunFrames(2);
    EXPECT_TRUE(engine::Debug::Contains("tracker finish"));
    EXPECT_TRUE(engine::Debug::Contains("tracker start"));
    int trackers = 0;
    for (auto* go : e.objects())
        if (go->GetComponent<LevelTracker>()) ++trackers;
    EXPECT_EQ(trackers, 1);
}

TEST(LoadingScreen, LoadsScene2AfterAtLeastTwoSecondsWithTheBarFull) {
    engine::Debug::ClearCaptured();
    engine::Engine e;
    engine::Image* bar = nullptr;
    e.SetBuildList({engine::SceneDef{"Loading",
                                     [&] {
                                         auto& go = engine::CreateGameObject("Loading");
                                         bar = &go.AddComponent<engine::Image>();
                                         // Starts empty, so a full bar later can be credited to
                                         // the loader.
                                         bar->SetFillAmount(0);
                                         go.AddComponent<LoadSceneAsync>().slideImage = bar;
                                     }},
                    engine::SceneDef{"L1", nullptr}, engine::SceneDef{"L2", nullptr}});
    e.LoadSceneImmediate(0);
    e.RunSeconds(1.9f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 0);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    e.RunSeconds(0.3f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_TRUE(engine::Debug::Contains("START"));
    EXPECT_TRUE(engine::Debug::Contains("Pro :0"));
}

}  // namespace

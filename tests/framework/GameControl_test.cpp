/*
 * Takes a level through waiting, running, winning and losing, and checks that the level control,
 * UI, cameras, sounds, tracked events and adverts change together. Tests built on FlowTest save
 * their values and load a scene first, then start the run, call Win or Fail, and advance the
 * engine's clock to just before and just after each delay. A separate Showcase fixture builds a
 * small scene for the display of collected pets and weapons.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "combat/WeaponSO.h"
#include "platform/Audio.h"
#include "platform/Debug.h"
#include "support/Log.h"

namespace {

using flowtest::FlowTest;
using Tarnwick::RunnerTemplate::MovementController;

using testsupport::CountLog;

// Scene 0 is loaded here, and the run is under way without a call to BeforeStartGame. The tests
// that load scene 2 have to make that call first.
TEST_F(FlowTest, TheStartSceneHasNoBeforeStartPhase) {
    // A start scene that does hold the level control starts the run at once.
    e.SetBuildList({engine::SceneDef{"Start", [this] { flowtest::BuildLevel(level, 1, 1); }}});
    Load(0);
    EXPECT_TRUE(level.gc->isLevelStarted);
    EXPECT_FALSE(level.ui->beforeStartUI->activeSelf());
    EXPECT_TRUE(level.mainCam->gameObject().activeSelf());
}

TEST_F(FlowTest, ALevelWaitsInTheBeforeStartPhaseHoweverOftenItIsEntered) {
    MakeBuild(4);
    store().Save("levelCount", 2);
    Load(2);
    GameControl& gc = *level.gc;
    // Loading has already put the level in this phase, so these calls repeat it. Repeating must
    // neither start the run nor switch movement, shooting or the main camera on.
    gc.BeforeStart();
    gc.BeforeStart();
    gc.BeforeStart();
    EXPECT_FALSE(gc.isLevelStarted);
    EXPECT_FALSE(gc.isLevelEnded);
    EXPECT_EQ(level.ui->state(), UIState::BEFORESTART);
    EXPECT_TRUE(level.ui->beforeStartUI->activeSelf());
    EXPECT_FALSE(MovementController::I().canPlayerMove);
    EXPECT_FALSE(BodyManager::I().isShooting);
    EXPECT_TRUE(level.startCam->gameObject().activeSelf());
    EXPECT_FALSE(level.mainCam->gameObject().activeSelf());
}

TEST_F(FlowTest, TheTapStartsTheRunWithTheMainCameraAndTheTiltedYearCanvas) {
    MakeBuild(4);
    Load(2);
    level.ui->BeforeStartGame();
    EXPECT_TRUE(level.gc->isLevelStarted);
    EXPECT_TRUE(MovementController::I().canPlayerMove);
    EXPECT_FALSE(level.ui->beforeStartUI->activeSelf());
    EXPECT_EQ(level.ui->state(), UIState::BEFORESTART);  // only the panel goes
    EXPECT_TRUE(level.mainCam->gameObject().activeSelf());
    EXPECT_FALSE(level.startCam->gameObject().activeSelf());
    EXPECT_FALSE(level.levelEndCam->gameObject().activeSelf());

    engine::Transform& canvas = level.yearCanvas->transform();
    // The first reading falls in the middle of the tilt: an angle strictly between 1 and 33
    // degrees shows that the canvas turns gradually and does not jump. By 0.85 s it has arrived.
    e.RunSeconds(0.35f);
    const float halfway = canvas.eulerAngles().x;
    EXPECT_GT(halfway, 1.0f);
    EXPECT_LT(halfway, 33.0f);
    e.RunSeconds(0.5f);
    EXPECT_NEAR(canvas.eulerAngles().x, 33.0f, 0.01f);
    EXPECT_NEAR(canvas.localPosition.y, 4.5f, 1e-4f);
    EXPECT_NEAR(canvas.localPosition.z, 0.6f, 1e-4f);
}

// A win has two stages. The first call to Win settles the result and tells the OnWin listeners,
// while the level keeps running and the player can still move. After the delay of 1 s the screen,
// the end of the level and the tracked event follow, so the checks at 0.9 s and 1.1 s see
// different states.
TEST_F(FlowTest, AWinIsDecidedOnceAndItsScreenComesAfterTheDelay) {
    MakeBuild(4, /*winUIDelay=*/1.0f);
    store().Save("levelCount", 3);
    Load(2);
    level.ui->BeforeStartGame();
    int wins = 0;
    int winSounds = 0;
    int key = 0;
    // The address of key identifies the listener, and the same address is needed to remove it
    // later.
    level.gc->OnWin.Add(&key, [&] { ++wins; });
    SoundManager::onLevelWin->Add(&key, [&] { ++winSounds; });

    level.gc->Win();
    level.gc->Win();
    level.gc->Fail();  // a loss while the win waits for its screen is ignored
    EXPECT_EQ(wins, 1);
    EXPECT_FALSE(level.gc->isLevelEnded);
    EXPECT_TRUE(MovementController::I().canPlayerMove);
    e.RunSeconds(0.9f);
    EXPECT_EQ(level.ui->state(), UIState::BEFORESTART);
    e.RunSeconds(0.2f);
    EXPECT_EQ(level.ui->state(), UIState::WON);
    EXPECT_TRUE(level.ui->winUI->activeSelf());
    EXPECT_TRUE(level.gc->isLevelEnded);
    EXPECT_FALSE(MovementController::I().canPlayerMove);
    EXPECT_EQ(winSounds, 1);
    EXPECT_EQ(CountEvents("level_completed"), 1);
    // The event reports the saved level count 3, not the index 2 of the loaded scene.
    EXPECT_EQ(LastEvent("level_completed")->level, 3);
    EXPECT_EQ(CountEvents("level_failed"), 0);

    level.gc->Win();
    level.gc->Fail();
    e.RunSeconds(3.0f);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(CountEvents("level_completed"), 1);
    EXPECT_EQ(CountEvents("level_failed"), 0);
    EXPECT_EQ(level.ui->state(), UIState::WON);
    // The listener refers to winSounds, a local variable, so it has to be removed before this
    // function returns.
    SoundManager::onLevelWin->Remove(&key);
}

// Unlike a win, a loss ends the level and stops movement in the same call, and just the screen and
// the advert wait. The first call decides, so the second Fail and the Win after it add no event.
TEST_F(FlowTest, ALossStopsTheCrowdAtOnceAsksForAnAdvertAndShowsItsScreenAfterTheDelay) {
    MakeBuild(4, 1.0f, /*failUIDelay=*/2.0f);
    store().Save("levelCount", 7);
    Load(2);
    level.ui->BeforeStartGame();
    level.parts.crowd->transform().SetPosition({14.9f, 0.3f, 255.0f});
    engine::Debug::ClearCaptured();
    level.gc->Fail();
    level.gc->Fail();
    level.gc->Win();
    EXPECT_TRUE(level.gc->isLevelEnded);
    EXPECT_FALSE(MovementController::I().canPlayerMove);
    EXPECT_EQ(CountEvents("level_failed"), 1);
    const engine::TrackedEvent* lose = LastEvent("lose_position");
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ(lose->level, 7);
    // The position is reported to the nearest ten on each axis: 14.9 becomes 10, 0.3 becomes 0 and
    // 255 becomes 260.
    EXPECT_EQ(std::get<std::string>(*lose->params.Find("position")), "(10.0, 0.0, 260.0)");

    // The advert is requested between 0.45 s and 0.55 s after the loss, well before the screen at
    // 2 s. The last check on the log confirms that showing the screen does not request another.
    e.RunSeconds(0.45f);
    EXPECT_EQ(CountLog("AD STARTED"), 0);
    e.RunSeconds(0.1f);
    EXPECT_EQ(CountLog("AD STARTED"), 1);
    EXPECT_NE(level.ui->state(), UIState::LOST);
    e.RunSeconds(1.5f);
    EXPECT_EQ(level.ui->state(), UIState::LOST);
    EXPECT_TRUE(level.ui->lostUI->activeSelf());
    EXPECT_EQ(CountEvents("level_completed"), 0);
    EXPECT_EQ(CountLog("AD STARTED"), 1);
}

// The asks field is the expected outcome: whether an advert request appears in the log after the
// win.
struct PlacementCase {
    const char* placement;
    bool petCollected;
    bool asks;
};

TEST_F(FlowTest, AWinAsksForAnInterstitialOnlyAtTheLevelEndPlacementAndWithoutAPickup) {
    const PlacementCase cases[] = {
        {"OnLevelEnd", false, true},
        {"OnLevelEnd", true, false},
        {"AfterMultiplier", false, false},
    };
    for (const PlacementCase& c : cases) {
        // Each case runs in a fresh engine with an emptied log, so neither the objects nor the
        // advert count of the previous case carry over. Time must be advanced on run, not on the
        // fixture's engine.
        engine::Engine run;
        engine::Debug::ClearCaptured();
        MakeBuild(4, 1.0f);
        store().Save("levelCount", 3);
        Load(2);
        // The options and the pickup flag are set once the level is loaded and before Win. The win
        // screen is due at 1.0 s, so the check at 1.2 s still finds no request and the one at 1.7
        // s does.
        RemoteConfigData::I().interstitialOptions = InterstitialOptions{c.placement, 0.5f};
        ObjectShowOnUI::I().isPetCollected = c.petCollected;
        level.ui->BeforeStartGame();
        level.gc->Win();
        run.RunSeconds(1.2f);
        EXPECT_EQ(CountLog("AD STARTED"), 0) << "not before the win screen and its own wait";
        run.RunSeconds(0.5f);
        EXPECT_EQ(CountLog("AD STARTED"), c.asks ? 1 : 0) << c.placement << " pet " << c.petCollected;
    }
}

TEST_F(FlowTest, AnOpenAdvertPausesGameTimeAndAudioUntilItClosesWhateverTheSoundSetting) {
    MakeBuild(4);
    Load(2);
    ASSERT_FALSE(level.ui->isSoundOn);  // first start without remote settings:
                                        // sound off, audio paused
    engine::AdMediation& ads = engine::AdMediation::Current();
    ASSERT_TRUE(ads.ShowInterstitial());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause());
    // The engine is run for a full second while the advert is open, and game time must not move at
    // all.
    const float gameTime = engine::Time::time();
    e.RunSeconds(1.0f);
    EXPECT_EQ(engine::Time::time(), gameTime);
    ASSERT_TRUE(ads.CloseAdvert());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Closing sets the pause to false and does not bring back the earlier state: audio was paused
    // before the advert opened because sound was off.
    EXPECT_FALSE(engine::AudioListener::pause());

    ASSERT_TRUE(ads.ShowRewardedVideo());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // A rewarded video ends with its answer, so game time resumes here without a call to
    // CloseAdvert.
    ads.AnswerRewarded(engine::RewardedResult::Finished);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(FlowTest, ADestroyedLevelControlNoLongerHearsAdverts) {
    MakeBuild(4);
    Load(2);
    engine::Destroy(level.gc->gameObject());
    // The step lets the destruction take effect before the advert opens. The time scale then stays
    // at 1, which shows that the level control is what stops time in the test above.
    e.Step(1.0f / 60.0f);
    ASSERT_TRUE(engine::AdMediation::Current().ShowInterstitial());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(LevelControlEventSystem, AMissingOneIsMadeAndASwitchedOffOneIsSwitchedOn) {
    auto prefab =
        engine::MakeTemplate("EventSystem", [](engine::GameObject& g) { g.AddComponent<engine::EventSystem>(); });
    {
        // This engine is gone at the end of the block, so the event system made from the prefab
        // cannot be counted in the second half.
        engine::Engine app;
        engine::CreateGameObject("gc").AddComponent<GameControl>().eventSystemPrefab = prefab;
        app.Step(1.0f / 60.0f);
        EXPECT_EQ(engine::EventSystem::FindAll(app, true).size(), 1u);
    }
    engine::Engine app;
    engine::GameObject& off = engine::CreateGameObject("es");
    off.AddComponent<engine::EventSystem>();
    off.SetActive(false);
    engine::CreateGameObject("gc").AddComponent<GameControl>().eventSystemPrefab = prefab;
    app.Step(1.0f / 60.0f);
    EXPECT_TRUE(off.activeSelf());
    // A count of 1 means the switched-off event system was reused and no second one was made from
    // the prefab.
    EXPECT_EQ(engine::EventSystem::FindAll(app, true).size(), 1u);
}

}  // namespace

namespace {

// A scene with a save manager, the normal UI and a showcase that knows one pet. The engine is
// declared first so that it exists before the constructor creates any object.
struct Showcase : ::testing::Test {
    engine::Engine e;
    ObjectShowOnUI* show = nullptr;
    engine::GameObject* normalUI = nullptr;
    engine::GameObject* petStand = nullptr;
    engine::GameObject* noThanks = nullptr;

    Showcase() {
        engine::CreateGameObject("SaveManager").AddComponent<Save::SaveManager>();
        normalUI = &engine::CreateGameObject("Canvas");
        normalUI->AddComponent<UIManager>();
        engine::GameObject& go = engine::CreateGameObject("Showcase");
        show = &go.AddComponent<ObjectShowOnUI>();
        petStand = &flowtest::Child(go, "DragonStand");
        noThanks = &flowtest::Child(go, "NoThanks");
        show->noThanksButton = noThanks;
        show->gunNameText = &flowtest::Child(go, "Name").AddComponent<engine::Text>();
        ObjectToShowProperties pet;
        pet.isPet = true;
        pet.petType = PetType::Dragon;
        pet.objectToShow = &petStand->transform();
        show->objectsToShow.push_back(pet);
        // One step lets the new components start. After it the pet's stand is hidden, which the
        // first test relies on.
        e.Step(1.0f / 60.0f);
    }
};

TEST_F(Showcase, ANewPetOpensTheShowcaseAndTheDeclineComesAfterTwoSeconds) {
    EXPECT_FALSE(petStand->activeSelf());
    // Both a weapon and a pet are collected, and the pet is the one shown: its stand appears and
    // the text announces a pet. The normal UI is hidden for as long as the showcase is open.
    show->SetCollectedWeaponData(std::make_shared<WeaponSO>(), true, false);
    show->SetCollectedPetData(PetType::Dragon, false);
    show->ShowIfAnyObjectCollected();
    EXPECT_TRUE(petStand->activeSelf());
    EXPECT_FALSE(normalUI->activeSelf());
    EXPECT_EQ(show->gunNameText->text, "NEW PET!");
    EXPECT_FALSE(noThanks->activeSelf());
    e.RunSeconds(2.1f);
    EXPECT_TRUE(noThanks->activeSelf());
}

TEST_F(Showcase, AClaimedPetShowsNothingAndKeepsTheWeaponFromShowing) {
    // The claim is saved before anything is collected, so the pet is no longer new when the
    // showcase decides. The collected pet still takes precedence over the weapon, so "BOW" is not
    // shown either and the normal UI stays on.
    Save::SaveManager::I().SavePetClaimed(PetType::Dragon);
    auto weapon = std::make_shared<WeaponSO>();
    weapon->displayName = "BOW";
    show->SetCollectedWeaponData(weapon, true, false);
    show->SetCollectedPetData(PetType::Dragon, false);
    show->ShowIfAnyObjectCollected();
    EXPECT_FALSE(petStand->activeSelf());
    EXPECT_TRUE(normalUI->activeSelf());
    EXPECT_EQ(show->gunNameText->text, "");
    // Clearing resets both flags and also drops the reference to the weapon, so nothing from this
    // collection is left in the showcase.
    show->ClearCollectedObjectDatas();
    EXPECT_FALSE(show->isPetCollected);
    EXPECT_FALSE(show->isWeaponCollected);
    EXPECT_EQ(show->collectedWeaponData.weaponSO, nullptr);
}

}  // namespace

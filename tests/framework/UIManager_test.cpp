/*
 * Checks the level's screens: which panel each state shows, the sound and haptic settings, the
 * first level's reduced upgrade choice, the sliding settings page, the banner box and the money
 * calls. Most cases set a state or call a UI method on a loaded level and then read the active
 * flags of the panels. Slides and delays take game time, so the tests run the engine for a moment
 * before they read positions. A level saved as 2 avoids the special treatment of the first level
 * where it would get in the way.
 */
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "platform/Audio.h"
#include "platform/RemoteConfig.h"

namespace {

using flowtest::FlowTest;

// A missing object counts as not shown. Just the object's own active flag is read, so a panel
// under a hidden parent would still count as shown.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
bool Shown(const engine::Ref<engine::Transform>& tr) { return tr && tr->gameObject().activeSelf(); }
// The off marker is the toggle's second child, so the toggle needs at least two children in that
// order.
bool OffMarker(const engine::Ref<engine::GameObject>& toggle) {
    return toggle->transform().GetChild(1).gameObject().activeSelf();
}

// Each load passes the opposite of the expected value as its default, so a setting that was not
// saved would fail the check.
TEST_F(FlowTest, FirstStartWithoutRemoteSettingsSavesSoundOffAndHapticsOn) {
    MakeBuild(4);
    Load(2);
    EXPECT_FALSE(level.ui->isSoundOn);
    EXPECT_TRUE(level.ui->isHapticOn);
    EXPECT_FALSE(store().Load("SOUND", true));
    EXPECT_TRUE(store().Load("HAPTIC", false));
    EXPECT_TRUE(OffMarker(level.ui->soundBtn));
    EXPECT_FALSE(OffMarker(level.ui->hapticBtn));
    EXPECT_TRUE(engine::AudioListener::pause());
}

// The remote values must be in place before the first load, which saves them as the player's
// choice. On the second load the saved choice wins over the changed remote one.
TEST_F(FlowTest, RemoteSettingsDecideOnlyTheFirstStart) {
    MakeBuild(4);
    engine::RemoteConfigSystem::Current().SetString(
        "SettingsOptions", R"({"isSoundEnabledOnStart": true, "isHapticEnabledOnStart": false})");
    Load(2);
    EXPECT_TRUE(level.ui->isSoundOn);
    EXPECT_FALSE(level.ui->isHapticOn);
    EXPECT_TRUE(store().Load("SOUND", false));
    EXPECT_FALSE(engine::AudioListener::pause());

    // The remote value changes; the saved choice stays.
    engine::RemoteConfigSystem::Current().SetString(
        "SettingsOptions", R"({"isSoundEnabledOnStart": false, "isHapticEnabledOnStart": true})");
    Load(3);
    EXPECT_TRUE(level.ui->isSoundOn);
    EXPECT_FALSE(level.ui->isHapticOn);
}

// Sound starts off, so the first DisableSound call turns it on: the method flips the setting
// despite its name.
TEST_F(FlowTest, TogglesFlipSaveAndPunch) {
    MakeBuild(4);
    Load(2);
    level.ui->DisableSound();
    EXPECT_TRUE(level.ui->isSoundOn);
    EXPECT_TRUE(store().Load("SOUND", false));
    EXPECT_FALSE(OffMarker(level.ui->soundBtn));
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    // The punch reaches its peak scale of 1.2 after about 0.2 seconds and is back at 1 by 0.45
    // seconds.
    e.RunSeconds(0.2f);
    EXPECT_NEAR(level.ui->soundBtn->transform().localScale.x, 1.2f, 0.01f);
    e.RunSeconds(0.25f);
    EXPECT_NEAR(level.ui->soundBtn->transform().localScale.x, 1.0f, 1e-4f);

    level.ui->DisableSound();
    EXPECT_FALSE(store().Load("SOUND", true));
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);

    level.ui->DisableHaptics();
    EXPECT_FALSE(level.ui->isHapticOn);
    EXPECT_FALSE(store().Load("HAPTIC", true));
    EXPECT_TRUE(OffMarker(level.ui->hapticBtn));
}

// With no save the level number is 1, so three upgrades stay hidden and the background is fully
// clear. The win hides the other two upgrades and brings back the colour that the fixture gave the
// background before the scene woke.
TEST_F(FlowTest, TheFirstLevelHidesUpgradesAndClearsTheBackgroundUntilTheWin) {
    MakeBuild(4, /*winUIDelay=*/0.0f);
    Load(2);
    UpgradeManager& up = *level.upgrades;
    EXPECT_FALSE(Shown(up.countUpgradeBtnTr));
    EXPECT_FALSE(Shown(up.yearUpgradeBtnTr));
    EXPECT_FALSE(Shown(up.incomeUpgradeBtnTr));
    EXPECT_TRUE(Shown(up.rateUpgradeBtnTr));
    EXPECT_TRUE(Shown(up.damageUpgradeBtnTr));
    EXPECT_EQ(level.beforeStartBg->color, engine::Color(0, 0, 0, 0));
    EXPECT_TRUE(Shown(level.ui->startText));
    EXPECT_TRUE(Shown(level.ui->settingsUI));

    // The run is started before it is won. With a win delay of 0, a tenth of a second is enough
    // for the win screen to appear.
    level.ui->BeforeStartGame();
    level.gc->Win();
    e.RunSeconds(0.1f);
    ASSERT_EQ(level.ui->state(), UIState::WON);
    EXPECT_FALSE(Shown(up.rateUpgradeBtnTr));
    EXPECT_FALSE(Shown(up.damageUpgradeBtnTr));
    EXPECT_EQ(level.beforeStartBg->color, engine::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FALSE(Shown(level.ui->settingsUI));
}

TEST_F(FlowTest, LaterLevelsKeepTheirUpgradesAndBackground) {
    MakeBuild(4);
    store().Save("levelCount", 2);
    Load(2);
    EXPECT_TRUE(Shown(level.upgrades->countUpgradeBtnTr));
    EXPECT_EQ(level.beforeStartBg->color, engine::Color(0.2f, 0.4f, 0.6f, 1));
}

// Pairs a state with the name of the one panel that it should show.
struct PanelCase {
    UIState state;
    const char* shown;
};

// Walks through the states in one scene, so each change must also hide the panel of the state
// before. INIT and MULTIPLIERlOSE have no panel of their own and show the before-start one.
TEST_F(FlowTest, EachStateShowsItsOwnPanelAndTheMoneyPanel) {
    MakeBuild(4);
    store().Save("levelCount", 2);
    Load(2);
    UIManager& ui = *level.ui;
    const std::pair<const char*, engine::Ref<engine::GameObject>*> panels[] = {{"win", &ui.winUI},
                                                                               {"lost", &ui.lostUI},
                                                                               {"beforeStart", &ui.beforeStartUI},
                                                                               {"multiplier", &ui.multiplierWinUI},
                                                                               {"offer", &ui.offerUI}};
    const PanelCase cases[] = {
        {UIState::INIT, "beforeStart"},
        {UIState::WON, "win"},
        {UIState::LOST, "lost"},
        {UIState::MULTIPLIERWIN, "multiplier"},
        {UIState::LEVEL_OFFER, "offer"},
        {UIState::MULTIPLIERlOSE, "beforeStart"},
        {UIState::BEFORESTART, "beforeStart"},
    };
    for (const PanelCase& c : cases) {
        ui.SetState(c.state);
        // Each panel must be visible exactly when its name is the expected one, which catches a
        // second panel left open as well as a missing one.
        for (const auto& [name, panel] : panels)
            EXPECT_EQ(Shown(*panel), std::string(name) == c.shown) << UIStateName(c.state) << " " << name;
        EXPECT_TRUE(Shown(ui.scoreUI)) << UIStateName(c.state);
        EXPECT_FALSE(Shown(ui.shopUI)) << UIStateName(c.state);
    }
}

// Opened from the win screen, so closing must return to WON and not to the before-start screen.
TEST_F(FlowTest, TheShopHidesTheMoneyAndReturnsToTheStateItWasOpenedFrom) {
    MakeBuild(4);
    store().Save("levelCount", 2);
    Load(2);
    UIManager& ui = *level.ui;
    ui.SetState(UIState::WON);
    ui.OpenShop();
    EXPECT_EQ(ui.state(), UIState::SHOP);
    EXPECT_TRUE(Shown(ui.shopUI));
    EXPECT_FALSE(Shown(ui.scoreUI));
    EXPECT_FALSE(Shown(ui.winUI));
    EXPECT_EQ(CountEvents("shop_open_button_clicked"), 1);
    ShopManager::I().CloseShop();
    EXPECT_EQ(ui.state(), UIState::WON);
    EXPECT_TRUE(Shown(ui.winUI));
    EXPECT_TRUE(Shown(ui.scoreUI));
    EXPECT_FALSE(Shown(ui.shopUI));
}

TEST_F(FlowTest, TheSettingsPageSlidesInAndOutAndHidesWhenOut) {
    MakeBuild(4);
    Load(2);
    engine::GameObject& page = *level.ui->settingsPage;
    // Puts the page at its closed position and hides it, so the slide has a known start.
    page.transform().SetPosition({-280, 500, 0});
    page.SetActive(false);
    level.ui->OpenSettings();
    EXPECT_TRUE(page.activeSelf());
    e.RunSeconds(0.3f);
    EXPECT_NEAR(page.transform().position().x, 0.0f, 1e-3f);
    level.ui->CloseSettings();
    // Halfway through the check the page is still sliding and must stay visible. It is hidden once
    // it has reached -280.
    e.RunSeconds(0.15f);
    EXPECT_TRUE(page.activeSelf());
    e.RunSeconds(0.15f);
    EXPECT_NEAR(page.transform().position().x, -280.0f, 1e-3f);
    EXPECT_FALSE(page.activeSelf());
}

// The settings page is part of the before-start screen: a tap beside it closes it rather than starting
// the run under it, and every screen change puts it away.
TEST_F(FlowTest, TheSettingsPageBlocksTheStartTapAndGoesWithEveryScreenChange) {
    MakeBuild(4);
    store().Save("levelCount", 2);
    Load(2);
    engine::GameObject& page = *level.ui->settingsPage;
    engine::Button* tapToStart = flowtest::PanelButton(level.ui->beforeStartUI, "TapToStart");
    ASSERT_NE(tapToStart, nullptr);
    level.ui->OpenSettings();
    e.RunSeconds(0.3f);
    // The button accepts this click too, but it is spent on closing the page. The second click,
    // after the slide has ended, starts the run.
    EXPECT_TRUE(tapToStart->Click());
    EXPECT_FALSE(level.gc->isLevelStarted) << "the tap beside the open page started the run";
    e.RunSeconds(0.3f);
    EXPECT_FALSE(page.activeSelf()) << "the tap beside the page closes it";
    EXPECT_TRUE(tapToStart->Click());
    EXPECT_TRUE(level.gc->isLevelStarted);

    for (UIState state : {UIState::WON, UIState::LOST, UIState::MULTIPLIERWIN, UIState::LEVEL_OFFER, UIState::SHOP,
                          UIState::BEFORESTART}) {
        level.ui->SetState(UIState::BEFORESTART);
        level.ui->OpenSettings();
        // Stops short of the full slide, so the state change comes while the page is still moving
        // in. The change must hide the page at once and leave it at its closed position, even when
        // the new state equals the current one.
        e.RunSeconds(0.1f);
        level.ui->SetState(state);
        EXPECT_FALSE(page.activeSelf()) << UIStateName(state);
        e.RunSeconds(0.3f);
        EXPECT_FALSE(page.activeSelf()) << UIStateName(state) << ": the slide must not bring it back";
        EXPECT_NEAR(page.transform().position().x, level.ui->settingsPageClosedX, 1e-3f) << UIStateName(state);
    }
}

// Closed and opened again before the closing slide ends: the page stays open.
TEST_F(FlowTest, ReopeningTheSettingsPageDuringItsCloseKeepsItOpen) {
    MakeBuild(4);
    Load(2);
    engine::GameObject& page = *level.ui->settingsPage;
    level.ui->OpenSettings();
    e.RunSeconds(0.3f);
    level.ui->CloseSettings();
    // Reopens the page partway through the closing slide. The hiding that belongs to that slide
    // must be dropped, and half a second leaves time for it to show if it were not.
    e.RunSeconds(0.1f);
    level.ui->OpenSettings();
    e.RunSeconds(0.5f);
    EXPECT_TRUE(page.activeSelf());
    EXPECT_NEAR(page.transform().position().x, level.ui->settingsPageOpenX, 1e-3f);
}

TEST_F(FlowTest, TheBannerBoxGrowsTo200AndShowsOnceABannerWasShown) {
    MakeBuild(4);
    Load(2);
    auto& box = engine::RectTransform::Of(*level.ui->bannerWhiteBox);
    EXPECT_EQ(box.sizeDelta().y, 200.0f);  // the box stretches across the bottom edge
    EXPECT_FALSE(level.ui->bannerWhiteBox->activeSelf());
    // The flag belongs to the class and not to a scene, so it carries over to the next level,
    // whose new box then starts visible.
    AdManager::bannerShown = true;
    Load(3);
    EXPECT_TRUE(level.ui->bannerWhiteBox->activeSelf());
}

// 99.75 reads as 99, which cannot pay 100; one more gives 100.75, which can. Taking 150 leaves
// -49.25, cut towards zero to -49. The level's own total counts the 1 that was added, but neither
// the amount written directly nor the payment.
TEST_F(FlowTest, TheMoneyFacadeCutsFractionsAndPaysOnlyWhatIsThere) {
    MakeBuild(4);
    Load(2);
    UIManager& ui = *level.ui;
    level.score->score = 99.75f;
    EXPECT_EQ(ui.GetScore(), 99);
    EXPECT_FALSE(ui.CanPay(100));
    ui.IncreaseScore(1);
    EXPECT_TRUE(ui.CanPay(100));
    EXPECT_EQ(level.score->scoreInLevel, 1.0f);
    ui.DecreaseScore(150);
    EXPECT_FLOAT_EQ(level.score->score, -49.25f);  // the counter does not clamp
    EXPECT_EQ(ui.GetScore(), -49);
    EXPECT_EQ(level.score->scoreInLevel, 1.0f);
}

}  // namespace

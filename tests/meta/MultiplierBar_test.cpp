// The reward multiplier screen: the zones, the reward, the delayed decline and the single payment.
#include <gtest/gtest.h>

#include "AfterWinFixture.h"
#include "platform/Animation.h"
#include "platform/UI.h"

namespace afterwin {
namespace {

using Tarnwick::CollectableMultiplierBar::CursorData;

// A bar on its own: zones in the scene's order, the cursor rect it measures.
struct LoneBar {
    // Declared first, as the constructor creates its objects inside it.
    engine::Engine e;
    ClaimCollectableMultiplierBar* bar = nullptr;
    engine::RectTransform* cursor = nullptr;
    // The cursor and the zones must be in place before the step at the end, since that first frame
    // works on the list.
    explicit LoneBar(std::vector<CursorData> zones) {
        engine::GameObject& go = engine::CreateGameObject("Bar");
        bar = &go.AddComponent<ClaimCollectableMultiplierBar>();
        engine::GameObject& c = engine::CreateGameObject("Cursor");
        cursor = &engine::RectTransform::Of(c);
        bar->cursorRectTransform = cursor;
        bar->cursorDataList = std::move(zones);
        e.Step(1.0f / 60.0f);  // the first frame sorts the zones
    }
    // Recalculates directly instead of running a frame, so the answer depends on this cursor
    // position alone.
    float At(float x) {
        cursor->SetAnchoredPosition({x, 0});
        bar->CalculateMultiplierValue();
        return bar->barMultiplierValue();
    }
};

TEST(MultiplierZones, TheCursorTakesTheHighestZoneWhoseEdgeCoversItWhateverTheSceneOrder) {
    // Deliberately out of order. The distance from the middle counts, whichever side: up to and
    // including 40 gives 5, up to 120 gives 4, up to 220 gives 3, and beyond that 2.
    LoneBar lone({{3, 220}, {5, 40}, {2, 400}, {4, 120}});
    const struct {
        float x, multiplier;
    } cases[] = {{0, 5},
                 {-40, 5},
                 {40, 5},
                 {41, 4},
                 {-120, 4},
                 {121, 3},
                 {399, 2},
                 {-400, 2},
                 // Past every zone (zones that miss the bar's ends): the outermost zone, as at its edge.
                 {650, 2}};
    for (const auto& c : cases) EXPECT_EQ(lone.At(c.x), c.multiplier) << "cursor at " << c.x;
}

TEST(MultiplierZones, EqualMultipliersKeepTheirSceneOrder) {
    LoneBar lone({{2, 400}, {3, 50}, {3, 250}, {4, 10}});
    ASSERT_EQ(lone.bar->cursorDataList.size(), 4u);
    // With one zone below the two threes and one above, they sit at indexes 1 and 2 whichever way
    // the list is sorted, so this checks their order between themselves.
    EXPECT_EQ(lone.bar->cursorDataList[1].maxDistance, 50);
    EXPECT_EQ(lone.bar->cursorDataList[2].maxDistance, 250);
    // The edges at 10 and 50 fall short of 200 and the one at 250 covers it, so the second zone of
    // equal value still has to be tried.
    EXPECT_EQ(lone.At(200), 3);
}

TEST_F(AfterWinTest, TheLabelsTheClaimTextAndTheRewardFollowTheZoneUnderTheCursor) {
    Load();
    WinWith(95);
    ClaimCollectableMultiplierBar& bar = Bar();
    EXPECT_EQ(bar.x2Left->text, "x2");
    EXPECT_EQ(bar.x3Right->text, "x3");
    EXPECT_EQ(bar.x4Left->text, "x4");
    EXPECT_EQ(bar.x5Middle->text, "x5");
    // The animator would move the cursor again during the frame, and the reward would follow that
    // position instead of the one set below.
    bar.cursorAnimator->SetEnabled(false);
    const struct {
        float x;
        int money;
        int reward;
        const char* label;
    } cases[] = {{200, 95, 285, "CLAIM x3"}, {0, 95, 475, "CLAIM x5"}};
    for (const auto& c : cases) {
        bar.cursorRectTransform->SetAnchoredPosition({c.x, 0});
        // The bar works out its reward and texts during a frame, so moving the cursor is not
        // enough: 95 x 3 = 285, then 95 x 5 = 475.
        e.Step(kFrame);
        EXPECT_EQ(bar.totalReward(), c.reward);
        EXPECT_EQ(bar.multiplierText->text, c.label);
        EXPECT_EQ(bar.multipliedRewardText->text, "+" + std::to_string(c.reward));
    }
}

TEST_F(AfterWinTest, AFractionOfTheRewardIsCutOffAndOutsideTheScreenTheBaseIsHalf) {
    Load();
    WinWith(33);
    ClaimCollectableMultiplierBar& bar = Bar();
    bar.cursorAnimator->SetEnabled(false);
    // A single zone this wide covers the cursor wherever it stopped, which fixes the multiplier at
    // 2.5: 33 x 2.5 = 82.5, paid as 82.
    bar.cursorDataList = {{2.5f, 1000}};
    e.Step(kFrame);
    EXPECT_EQ(bar.totalReward(), 82);  // 82.5
    parts.ui->SetState(UIState::WON);
    // Changing the state alone would not leave the bar running, so its screen is switched on by
    // hand. The base is then 33 / 2 = 16.5, kept with its fraction.
    parts.ui->multiplierWinUI->SetActive(true);  // the bar outside its own state
    e.Step(kFrame);
    EXPECT_EQ(bar.noThanksReward, 16.5f);
}

TEST_F(AfterWinTest, TheCursorSwingsUntilTheClaimFreezesIt) {
    Load();
    WinWith(10);
    engine::RectTransform& cursor = *Bar().cursorRectTransform;
    const float before = cursor.anchoredPosition().x;
    Run(0.3f);
    EXPECT_NE(cursor.anchoredPosition().x, before);
    ASSERT_TRUE(Click("MultiplierClaimButton"));
    // Read straight after the click with no frame between, so even one more frame of swinging
    // would show as a difference.
    const float frozen = cursor.anchoredPosition().x;
    Run(0.5f);
    EXPECT_EQ(cursor.anchoredPosition().x, frozen);
}

TEST_F(AfterWinTest, TheDeclineIsHiddenForExactlyItsDelay) {
    Load();
    WinWith(10);
    const float delay = Bar().buttonAppearDelay;
    // Checked 0.05 s before and 0.05 s after the delay; the one frame already run by WinWith fits
    // inside that margin.
    Run(delay - 0.05f);
    EXPECT_FALSE(Shown("NextLevelButton"));
    Run(0.1f);
    EXPECT_TRUE(Shown("NextLevelButton"));
}

// The rare character's bar holds the controls back and sets the bar's delay to 3 s; its first frame runs
// before the bar's, whatever order the engine starts them in.
TEST_F(AfterWinTest, WhileTheRareBarFillsTheDeclineWaitsThreeSeconds) {
    Load();
    // Set before the screen opens, because the longer delay is expected from its very first frame.
    EnableRare(0.25f);
    WinWith(10);
    EXPECT_EQ(Bar().buttonAppearDelay, 3.0f);
    EXPECT_FALSE(Shown("MultiplierClaimButton"));
    Run(1.25f);
    EXPECT_TRUE(Shown("MultiplierClaimButton"));
    EXPECT_FALSE(Shown("NextLevelButton"));
    // Together with the 1.25 s above this makes 3.05 s, just past the delay of 3 s.
    Run(1.8f);
    EXPECT_TRUE(Shown("NextLevelButton"));
}

TEST_F(AfterWinTest, AFinishedVideoPaysOnceAndMovesOneLevelOn) {
    Load();
    WinWith(100);
    Run(3.0f);
    ASSERT_TRUE(Watch("MultiplierClaimButton"));
    const int reward = Bar().totalReward();
    // The cursor is left swinging, so the exact reward is unknown; the lowest zone, x2 on 100,
    // gives the bound.
    EXPECT_GE(reward, 200);
    EXPECT_FALSE(Shown("MultiplierClaimButton")) << "a second claim would pay again";
    EXPECT_FALSE(Shown("NextLevelButton")) << "a decline now would move a second level on";
    // Calls the reward directly, past the hidden button, so the bar itself has to refuse a second
    // payment.
    Bar().AddReward();  // a late second result
    EXPECT_EQ(CountEvents("MultiplierRewardedButton_completed"), 1);
    Run(1.5f);
    // The score is checked 1.5 s after the claim and the level 1.2 s later; the saved values then
    // show that both were stored.
    EXPECT_EQ(parts.score->score, 100.0f + static_cast<float>(reward));
    Run(1.2f);
    EXPECT_EQ(LevelManager::levelCount.get(), 2);
    EXPECT_EQ(store().Load("levelCount", 0), 2);
    EXPECT_EQ(store().Load("Money", 0.0f), 100.0f + static_cast<float>(reward));
}

TEST_F(AfterWinTest, ASkippedVideoPaysNothingAndTheDeclineStillLeadsOn) {
    Load();
    WinWith(100);
    Run(3.0f);
    // Watch is true here as well, since it reports that the video was answered, not that it was
    // finished.
    ASSERT_TRUE(Watch("MultiplierClaimButton", engine::RewardedResult::Skipped));
    Run(2.0f);
    EXPECT_EQ(parts.score->score, 100.0f);
    EXPECT_EQ(CountEvents("MultiplierRewardedButton_completed"), 0);
    ASSERT_TRUE(Click("NextLevelButton"));
    Run(0.1f);
    EXPECT_EQ(LevelManager::levelCount.get(), 2);
}

TEST_F(AfterWinTest, OnAnOfferLevelTheRewardLeadsToTheLevelOffer) {
    Load();
    // Set before the win, so that the offer is known when the reward is paid. The level count
    // stays at 1 because the offer comes in place of the move to the next level.
    parts.remote->levelOfferConfig = LevelOfferConfig{true, 1, 1};
    WinWith(50);
    Run(3.0f);
    ASSERT_TRUE(Watch("MultiplierClaimButton"));
    Run(2.0f);
    EXPECT_EQ(parts.ui->state(), UIState::LEVEL_OFFER);
    EXPECT_EQ(LevelManager::levelCount.get(), 1);
}

}  // namespace
}  // namespace afterwin

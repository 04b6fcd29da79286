// The rare character's progress on the multiplier screen, its popup, the claim and the decline.
#include <gtest/gtest.h>

#include "AfterWinFixture.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "save/SaveManager.h"

namespace afterwin {
namespace {

// Fixture for the rare character's bar. PlayLevel wins one level and reads the fill once it has
// settled, 1.1 s later; NextLevel leaves through the decline button. The tests chain the two to
// carry progress from level to level through the store.
class RareOffer : public AfterWinTest {
  protected:
    // One won level: the multiplier screen, the fill, then "no thanks" to the next level scene.
    float PlayLevel(int scene, float fill) {
        // The load must come before EnableRare, because a scene loaded without that call has no
        // remote record and shows no progress.
        Load(scene);
        EnableRare(fill);
        WinWith(10);
        Run(1.1f);
        const auto index = static_cast<std::size_t>(Rare().RewardIndex());
        // Once the reward index is past the fill images there is nothing to read. The -1 is a
        // value no fill can have, so a wrong index fails the comparison instead of reading off the
        // end.
        return index < Rare().fillImg.size() ? Rare().fillImg[index]->fillAmount() : -1.0f;
    }
    void NextLevel() {
        // The button comes with a delay, which 3.5 s outlasts.
        Run(3.5f);
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(Click("NextLevelButton"));
        e.Step(kFrame);
    }
};

TEST_F(RareOffer, TheBarFillsEachWonLevelToFullWhichOpensThePopup) {
    // Three steps of 0.3 give 0.9; the fourth would give 1.2 and is held at 1.0, which opens the
    // popup.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        const float fill = PlayLevel(1 + i % 3, 0.3f);
        EXPECT_NEAR(fill, expected[i], 1e-5f) << "level " << i + 1;
        EXPECT_EQ(parts.ui->rareCharacterClaimUI->activeSelf(), i == 3);
        if (i < 3) NextLevel();
    }
    EXPECT_EQ(Rare().rareCharText->text, "WIZARD");
    EXPECT_FALSE(Shown("RareNoThanksButton"));
    e.time().timeScale = 0;  // real time: the decline comes even while the game stands still
    Run(2.6f);
    EXPECT_TRUE(Shown("RareNoThanksButton"));
}

TEST_F(RareOffer, TheProgressTextPutsThePercentSignFirst) {
    // The value is picked so that the two conversions differ: 45.6 shows as 46 before the fill,
    // while 45.6 + 20 = 65.6 shows as 65 during it.
    store().Save("rareCharOfferPercentage", 0.456f);
    Load();
    EnableRare(0.2f);
    WinWith(10);
    EXPECT_EQ(Rare().fillAmountText->text, "%46") << "rounded at the start";
    Run(1.1f);
    EXPECT_EQ(Rare().fillAmountText->text, "%65") << "cut off during the fill";
}

TEST_F(RareOffer, ANonPositiveRemoteAmountFillsAQuarterAndNoRecordShowsNoProgress) {
    // A remote amount of 0 would never finish the bar, so the step falls back to 0.25.
    EXPECT_NEAR(PlayLevel(1, 0), 0.25f, 1e-5f);
    NextLevel();
    Load(2);
    WinWith(10);  // no remote record
    EXPECT_FALSE(Rare().fillAmountText->gameObject().activeSelf());
    EXPECT_FALSE(Rare().rareCharacterGlow->activeSelf());
    EXPECT_EQ(Bar().buttonAppearDelay, 2.5f) << "the bar's own delay stands";
}

TEST_F(RareOffer, ClaimingUnlocksTheCharacterAtOnceAndTheNextBarStartsEmpty) {
    // Index 3 is the fourth character, hence element 3 and the fourth flag below. The bar starts
    // at 0.9, so one step of 0.3 fills it.
    store().Save("rewardIndex", 3);
    store().Save("rareCharOfferPercentage", 0.9f);
    PlayLevel(1, 0.3f);
    ASSERT_TRUE(parts.ui->rareCharacterClaimUI->activeSelf());
    ASSERT_TRUE(Watch("RareClaimButton"));
    EXPECT_TRUE(parts.upgrades->bonusAgeYearEnabled[3]);
    EXPECT_TRUE(store().Load("isFourthRareUnlocked", false));
    EXPECT_EQ(store().Load("rewardIndex", 0), 4);
    // The default of -1 tells a saved 0 from a missing key.
    EXPECT_EQ(store().Load("rareCharOfferPercentage", -1.0f), 0.0f);
    EXPECT_FALSE(parts.ui->rareCharacterClaimUI->activeSelf());
    ASSERT_TRUE(Rare().unlockedNote->activeSelf());
    EXPECT_EQ(Rare().unlockedNoteText->text, "SCHOOL GIRL UNLOCKED!");
    // Finger down and finger up get a frame each, so the input sees a whole tap.
    engine::Input::Current().FingerDown(0, {10, 10});
    e.Step(kFrame);
    engine::Input::Current().FingerUp(0, {10, 10});
    e.Step(kFrame);
    EXPECT_FALSE(Rare().unlockedNote->activeSelf()) << "a tap closes the note";
    const engine::TrackedEvent* claimed = LastEvent("rare_character_claimed_on_level_end");
    ASSERT_NE(claimed, nullptr);
    EXPECT_EQ(std::get<std::string>(*claimed->params.Find("rare_name")), "SCHOOL GIRL");
    // Leaving the level after the claim must not save the full bar over the 0 that the claim
    // stored.
    NextLevel();
    EXPECT_EQ(store().Load("rareCharOfferPercentage", -1.0f), 0.0f);
    Load(2);
    EnableRare(0.3f);
    WinWith(10);
    EXPECT_EQ(Rare().RewardIndex(), 4);
    // Read before the fill has run, so this is the saved start of the fifth character's bar.
    EXPECT_EQ(Rare().fillAmountText->text, "%0");
}

// The decline opens the shop while the multiplier screen's delayed decline is still waiting; the shop
// hides the screen and ends its routines. Back on the screen the player can still go on without a video.
TEST_F(RareOffer, DecliningOpensTheShopAndBackOnTheScreenThePlayerCanGoOn) {
    store().Save("rareCharOfferPercentage", 0.9f);
    PlayLevel(1, 0.3f);
    Run(2.6f);
    ASSERT_TRUE(Click("RareNoThanksButton"));
    EXPECT_EQ(parts.ui->state(), UIState::SHOP);
    // Declining passes the character over: the index moves on from 0 to 1 although nothing was
    // unlocked.
    EXPECT_EQ(store().Load("rewardIndex", 0), 1);
    EXPECT_FALSE(store().Load("isFirstRareUnlocked", false));
    Run(0.5f);
    ASSERT_TRUE(Click("ShopCloseButton"));
    e.Step(kFrame);
    EXPECT_EQ(parts.ui->state(), UIState::MULTIPLIERWIN);
    engine::AdMediation::Current().SetRewardedAvailable(false);
    EXPECT_TRUE(Shown("NextLevelButton"));
    EXPECT_TRUE(Shown("MultiplierClaimButton"));
    ASSERT_TRUE(Click("NextLevelButton"));
    Run(0.1f);
    EXPECT_EQ(LevelManager::levelCount.get(), 2);
}

TEST_F(RareOffer, AfterAllSixTheScreenShowsNoProgressAndSavesNone) {
    // The characters have indexes 0 to 5, so 6 means that none is left to offer.
    store().Save("rewardIndex", 6);
    store().Save("rareCharOfferPercentage", 0.5f);
    PlayLevel(1, 0.3f);
    EXPECT_FALSE(Rare().fillAmountText->gameObject().activeSelf());
    EXPECT_FALSE(Rare().bgShine->activeSelf());
    EXPECT_TRUE(Shown("MultiplierClaimButton"));
    NextLevel();
    // The saved 0.5 stays as it was; a step of 0.3 would have made it 0.8.
    EXPECT_EQ(store().Load("rareCharOfferPercentage", -1.0f), 0.5f);
}

TEST_F(RareOffer, ALevelLeftFromTheWinScreenKeepsTheSavedProgress) {
    store().Save("rewardIndex", 2);
    store().Save("rareCharOfferPercentage", 0.5f);
    Load();
    EnableRare(0.3f);
    // Setting WON directly goes round the multiplier screen, so the bar never fills and the next
    // level must not save a step.
    parts.ui->SetState(UIState::WON);
    e.Step(kFrame);
    ASSERT_TRUE(Click("NextLevelButton"));
    e.Step(kFrame);
    EXPECT_EQ(store().Load("rareCharOfferPercentage", -1.0f), 0.5f);
}

}  // namespace
}  // namespace afterwin

#include <gtest/gtest.h>

#include <stdexcept>

#include "AdsFixture.h"
#include "ads/RewardedAdButtonBase.h"

// A rewarded button that only writes down what reached it.
class CountingRewardedButton : public RewardedAdButtonBase {
  public:
    int finished = 0, skipped = 0, failed = 0, callbacks = 0;
    bool throwOnFinish = false;

  protected:
    void OnRewardedFinished() override {
        ++finished;
        if (throwOnFinish) throw std::runtime_error("no such item");
    }
    void OnRewardedSkipped() override { ++skipped; }
    void OnRewardedFailed() override { ++failed; }
    void OnRewardedCallback() override { ++callbacks; }
};

namespace {

using adstest::AdsScene;
using engine::RewardedResult;
using Events = std::vector<std::string>;

TEST_F(AdsScene, APoorPlayersClickIsRefusedWithTheClassNameAndPriceAndSendsNothing) {
    auto& b = MakeButton<CountingRewardedButton>("Unlock");
    b.price = 100;
    app.RunFrames(1);
    score->score = 99;
    EXPECT_TRUE(Click(b));
    EXPECT_TRUE(engine::Debug::Contains("You can't click RewardedAdButton CountingRewardedButton, need 100 money"));
    EXPECT_FALSE(ads().IsAdvertOpen());
    EXPECT_FALSE(b.IsWaitingForResult());
    EXPECT_EQ(Tracked(), Events{});
    score->score = 100;  // exactly enough counts
    Click(b);
    EXPECT_TRUE(ads().IsAdvertOpen());
    EXPECT_EQ(score->score, 100);  // the base spends nothing
}

// Each outcome reaches its own handler; only a finished video sends the completed event, and the
// handler leaves the slot whatever the outcome.
TEST_F(AdsScene, EachOutcomeReachesItsHandlerAndOnlyAFinishedVideoCompletes) {
    struct Case {
        RewardedResult result;
        int finished, skipped, failed;
        Events events;
    };
    const Case cases[] = {
        {RewardedResult::Finished, 1, 0, 0, {"CountingRewardedButton_clicked", "CountingRewardedButton_completed"}},
        {RewardedResult::Skipped, 0, 1, 0, {"CountingRewardedButton_clicked"}},
        {RewardedResult::Failed, 0, 0, 1, {"CountingRewardedButton_clicked"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto& b = MakeButton<CountingRewardedButton>("Button" + std::to_string(n++));
        app.RunFrames(1);
        const std::size_t before = Tracked().size();
        Click(b);
        ASSERT_TRUE(ads().IsAdvertOpen());
        EXPECT_TRUE(b.IsWaitingForResult());
        ads().AnswerRewarded(c.result);
        EXPECT_EQ(b.finished, c.finished);
        EXPECT_EQ(b.skipped, c.skipped);
        EXPECT_EQ(b.failed, c.failed);
        EXPECT_EQ(b.callbacks, 1);
        EXPECT_FALSE(b.IsWaitingForResult());
        EXPECT_FALSE(ads().rewardedResult.HasListeners());
        const Events all = Tracked();
        EXPECT_EQ(Events(all.begin() + static_cast<long>(before), all.end()), c.events);
        engine::Destroy(b.gameObject());
        app.RunFrames(1);
    }
}

// No video was there for the first clicks: their handlers wait in the slot, and the next result, from
// whichever button's video, reaches every waiting button.
TEST_F(AdsScene, TwoButtonsClickedBeforeOneResultBothHearItAndEachLeavesOnlyItself) {
    auto& a = MakeButton<CountingRewardedButton>("A");
    auto& b = MakeButton<CountingRewardedButton>("B");
    app.RunFrames(1);
    ads().SetRewardedAvailable(false);
    Click(a);
    Click(a);  // a second press before the result does not add the handler twice
    EXPECT_EQ(ads().rewardedResult.Count(), 1u);
    Click(b);
    EXPECT_EQ(ads().rewardedResult.Count(), 2u);
    EXPECT_FALSE(ads().IsAdvertOpen());
    ads().SetRewardedAvailable(true);
    Click(b);
    ASSERT_TRUE(ads().IsAdvertOpen());
    EXPECT_EQ(ads().rewardedResult.Count(), 2u);
    ads().AnswerRewarded(RewardedResult::Finished);
    EXPECT_EQ(a.finished, 1);
    EXPECT_EQ(b.finished, 1);
    EXPECT_EQ(ads().rewardedResult.Count(), 0u);
    const std::string clicked = "CountingRewardedButton_clicked", completed = "CountingRewardedButton_completed";
    EXPECT_EQ(Tracked(), (Events{clicked, clicked, clicked, clicked, completed, completed}));
}

TEST_F(AdsScene, AFailingRewardIsLoggedAndTheHandlerStillLeavesTheSlot) {
    auto& b = MakeButton<CountingRewardedButton>("Unlock");
    b.throwOnFinish = true;
    app.RunFrames(1);
    Click(b);
    ads().AnswerRewarded(RewardedResult::Finished);
    EXPECT_EQ(b.finished, 1);
    EXPECT_EQ(b.callbacks, 1);
    EXPECT_FALSE(ads().rewardedResult.HasListeners());
    EXPECT_TRUE(engine::Debug::Contains("no such item"));
}

// The button goes with its scene while its video is open: the result must not reach it.
TEST_F(AdsScene, AButtonDestroyedWhileItsVideoIsOpenLeavesTheSlot) {
    auto& b = MakeButton<CountingRewardedButton>("Unlock");
    app.RunFrames(1);
    const std::size_t loadedListeners = ads().onRewardedVideoLoaded.Count();  // the scene's own buttons too
    Click(b);
    ASSERT_TRUE(ads().rewardedResult.HasListeners());
    engine::Destroy(b.gameObject());
    app.RunFrames(1);
    EXPECT_FALSE(ads().rewardedResult.HasListeners());
    EXPECT_EQ(ads().onRewardedVideoLoaded.Count(), loadedListeners - 1);
    ads().AnswerRewarded(RewardedResult::Finished);  // reaches nobody; the sanitizer build checks it
}

TEST_F(AdsScene, TheSpinnerShowsExactlyWhileNoVideoIsAvailable) {
    int built = 0;
    auto spinner = engine::MakeTemplate("Spinner", [&built](engine::GameObject&) { ++built; });
    ads().SetRewardedAvailable(false);
    engine::GameObject& go = engine::CreateGameObject("Unlock");
    go.AddComponent<engine::Button>();
    auto& b = go.AddComponent<CountingRewardedButton>();
    // The spinner is a scene value: set before the button wakes, as a scene file would.
    b.spinner = spinner;
    b.SetButtonInteractable();
    app.RunFrames(1);
    ASSERT_TRUE(b.spawnedSpinner);
    EXPECT_EQ(b.spawnedSpinner->transform().parent(), &go.transform());
    EXPECT_EQ(engine::RectTransform::Of(*b.spawnedSpinner).anchoredPosition(), engine::Vector2(0, 0));
    b.SetButtonInteractable();  // already shown: not made twice
    EXPECT_EQ(built, 1);

    engine::Ref<engine::GameObject> shown = b.spawnedSpinner;
    ads().SetRewardedAvailable(true);  // the loaded event removes it
    EXPECT_FALSE(b.spawnedSpinner);
    app.RunFrames(1);
    EXPECT_FALSE(shown);
    b.SetButtonInteractable();  // a video is there and no spinner: nothing happens
    EXPECT_FALSE(b.spawnedSpinner);
    EXPECT_EQ(built, 1);

    // While forced off the spinner is left alone and the button cannot be pressed.
    ads().SetRewardedAvailable(false);
    b.SetForceNonInteractable();
    b.SetButtonInteractable();
    EXPECT_FALSE(b.spawnedSpinner);
    EXPECT_FALSE(Click(b));
    b.RemoveForceNonInteractable();
    EXPECT_TRUE(b.spawnedSpinner);
    EXPECT_FALSE(go.GetComponent<engine::Button>()->interactable);  // stays off until something enables it
}

TEST_F(AdsScene, ARewardedVideoRestartsTheInterstitialCountdown) {
    auto& b = MakeButton<CountingRewardedButton>("Unlock");
    app.RunFrames(1);
    AdManager& ads_ = AdManager::I();
    ads_.interstitialCounter = 10;
    Click(b);
    EXPECT_EQ(ads_.interstitialCounter, 30);  // the default countdown
}

}  // namespace

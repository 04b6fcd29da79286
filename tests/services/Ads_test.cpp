/*
 * Drives the advert service by hand: a test calls a method, pumps DeliverPending() for the answers
 * that come later, and compares the recorded events with an expected list. The fixture owns the
 * clock, the service and a recorder, and Take() empties the recorder, so a comparison covers what
 * happened since the one before. Opened, closed, result and impression events arrive inside the
 * call that causes them, while the answer to Init() and the loads that follow LoadBanner() or a
 * closed advert wait for the next delivery. The last test uses a whole engine, where a frame step
 * does the delivering.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Ads.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

using engine::AdFormat;
using engine::AdMediation;
using engine::RewardedResult;

namespace {

// Listens to every event of one service and writes down what came, in order.
struct AdRecorder {
    std::vector<std::string> seen;
    std::vector<engine::ImpressionData> impressions;

    // The listeners capture `this`, which is also the key they are registered under, so a recorder
    // has to stay at its address while the service can still raise events. `note` keeps just the
    // pointer to its text, which is enough because string literals live as long as the program.
    explicit AdRecorder(AdMediation& ads) {
        auto note = [this](const char* what) { return [this, what] { seen.emplace_back(what); }; };
        ads.onInitialized.Add(this, note("initialized"));
        ads.onBannerLoaded.Add(this, note("banner_loaded"));
        ads.onInterstitialLoaded.Add(this, note("interstitial_loaded"));
        ads.onInterstitialOpened.Add(this, note("interstitial_opened"));
        ads.onInterstitialClosed.Add(this, note("interstitial_closed"));
        ads.onRewardedVideoOpened.Add(this, note("rewarded_opened"));
        ads.onRewardedVideoClosed.Add(this, note("rewarded_closed"));
        ads.onRewardedVideoLoaded.Add(this,
                                      [this](const std::string& unit) { seen.push_back("rewarded_loaded " + unit); });
        ads.rewardedResult.Add(
            this, [this](RewardedResult r) { seen.push_back(std::string("result ") + engine::RewardedResultName(r)); });
        ads.onImpressionSuccess.Add(this, [this](const engine::ImpressionData& d) {
            seen.push_back("impression " + d.adUnit);
            impressions.push_back(d);
        });
    }
    // Hands out the list and leaves an empty one behind. `impressions` is not reset here and keeps
    // growing through the whole test.
    std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

using Events = std::vector<std::string>;

// The order of the members matters: `ads` gets a clock that reads `now`, and `rec` subscribes to
// `ads`, so each must exist before the next. A test moves time by assigning to `now`.
struct AdsTest : ::testing::Test {
    double now = 0;
    AdMediation ads{[this] { return now; }};
    AdRecorder rec{ads};
    // The captured log is static and outlives a single test; without this, LogMentions() could
    // match a line from an earlier one.
    void SetUp() override { engine::Debug::ClearCaptured(); }
};

bool LogMentions(const std::string& text) {
    for (const auto& e : engine::Debug::Captured())
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(AdsTest, InitIsAnsweredOnTheNextDeliveryAndNeverLogsTheKey) {
    ads.Init("9f3c2ab17");
    EXPECT_FALSE(ads.isInitialized());
    EXPECT_TRUE(rec.Take().empty());
    // The key has nine characters. The log may show seven stars and the last two, so the search is
    // for the first seven, which must not appear together.
    EXPECT_FALSE(LogMentions("9f3c2ab"));
    EXPECT_TRUE(LogMentions("*******17"));

    ads.DeliverPending();
    EXPECT_TRUE(ads.isInitialized());
    EXPECT_EQ(rec.Take(), Events{"initialized"});

    ads.Init("9f3c2ab17");  // a second start changes nothing
    ads.DeliverPending();
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_TRUE(LogMentions("init called again"));
}

// With five characters even the last two would give away too much of the key, so the second check
// looks for that tail alone.
TEST_F(AdsTest, ShortKeysAreMaskedCompletely) {
    ads.Init("abc12");
    EXPECT_FALSE(LogMentions("abc12"));
    EXPECT_FALSE(LogMentions("12"));
}

TEST_F(AdsTest, BannerNeedsTheServiceAndALoadBeforeItShows) {
    // Before Init() both calls are dropped, not queued: the delivery that follows brings no event.
    ads.LoadBanner();
    ads.ShowBanner();
    ads.DeliverPending();
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_FALSE(ads.bannerShown());

    ads.Init("key");
    ads.DeliverPending();
    ads.LoadBanner();
    // The load was requested before this check, yet the list holds the earlier answer alone, which
    // proves that LoadBanner() does not report from inside the call.
    EXPECT_EQ(rec.Take(), Events{"initialized"});
    ads.DeliverPending();
    EXPECT_EQ(rec.Take(), Events{"banner_loaded"});
    ads.ShowBanner();
    ads.ShowBanner();  // already up: no second impression
    EXPECT_TRUE(ads.bannerShown());
    EXPECT_EQ(rec.Take(), Events{"impression banner"});
}

TEST_F(AdsTest, InterstitialStaysOpenUntilTheControllerClosesIt) {
    // Set before the advert is shown, so that openedAt can be recognised as the clock's reading at
    // that moment.
    now = 12.5;
    ASSERT_TRUE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.ShowInterstitial());
    EXPECT_EQ(rec.Take(), (Events{"interstitial_opened", "impression interstitial"}));
    ASSERT_TRUE(ads.openAdvert().has_value());
    EXPECT_EQ(ads.openAdvert()->format, AdFormat::Interstitial);
    EXPECT_DOUBLE_EQ(ads.openAdvert()->openedAt, 12.5);

    // Deliveries never end an advert by themselves; it takes CloseAdvert() to bring the
    // interstitial down.
    for (int frame = 0; frame < 3; ++frame) ads.DeliverPending();
    EXPECT_TRUE(ads.IsAdvertOpen());
    EXPECT_FALSE(ads.ShowInterstitial());
    EXPECT_FALSE(ads.ShowRewardedVideo());  // refused while the interstitial is up
    EXPECT_FALSE(ads.AnswerRewarded(RewardedResult::Finished));
    // Three calls were refused but one event came: the refused video reports a failed result,
    // while the refused interstitial and the answer without an open video stay silent.
    EXPECT_EQ(rec.Take(), Events{"result failed"});
    EXPECT_TRUE(ads.IsAdvertOpen());

    EXPECT_TRUE(ads.CloseAdvert());
    EXPECT_FALSE(ads.IsAdvertOpen());
    EXPECT_EQ(rec.Take(), Events{"interstitial_closed"});
    // The closed event came from inside CloseAdvert(), but the replacement is announced one
    // delivery later.
    ads.DeliverPending();
    EXPECT_EQ(rec.Take(), Events{"interstitial_loaded"});
    EXPECT_FALSE(ads.CloseAdvert());
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(AdsTest, RewardedVideoEndsWithClosedThenTheResultThenTheNextVideoLoads) {
    // With `useClose` the video is ended by CloseAdvert() and `result` is not passed on. The
    // fourth case shows that closing without an answer counts as skipped.
    struct Case {
        bool useClose;
        RewardedResult result;
        const char* expected;
    };
    const Case cases[] = {{false, RewardedResult::Finished, "result finished"},
                          {false, RewardedResult::Skipped, "result skipped"},
                          {false, RewardedResult::Failed, "result failed"},
                          {true, RewardedResult::Skipped, "result skipped"}};
    // All rounds share one service and one recorder, so a round has to take its loaded event at
    // the end, or the next round's first comparison would find it in front.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(ads.ShowRewardedVideo());
        EXPECT_EQ(rec.Take(), (Events{"rewarded_opened", "impression rewarded_video"}));
        ads.DeliverPending();
        EXPECT_EQ(ads.openAdvert()->format, AdFormat::RewardedVideo);
        EXPECT_TRUE(rec.Take().empty());  // no result until the controller answers

        EXPECT_TRUE(c.useClose ? ads.CloseAdvert() : ads.AnswerRewarded(c.result));
        EXPECT_FALSE(ads.IsAdvertOpen());
        EXPECT_EQ(rec.Take(), (Events{"rewarded_closed", c.expected}));
        ads.DeliverPending();
        EXPECT_EQ(rec.Take(), Events{"rewarded_loaded rewarded_video"});
    }
    EXPECT_FALSE(ads.AnswerRewarded(RewardedResult::Finished));  // nothing pending any more
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(AdsTest, UnavailableAdvertsShowNothing) {
    ads.SetRewardedAvailable(false);
    ads.SetInterstitialReady(false);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    EXPECT_FALSE(ads.IsInterstitialReady());

    EXPECT_FALSE(ads.ShowInterstitial());
    EXPECT_FALSE(ads.ShowRewardedVideo());
    EXPECT_FALSE(ads.IsAdvertOpen());
    // The list also shows that switching availability off raises no event of its own.
    EXPECT_EQ(rec.Take(), Events{"result failed"});  // a refused video still answers its caller

    ads.SetRewardedAvailable(true);
    ads.SetRewardedAvailable(true);  // no change: no second event
    ads.SetInterstitialReady(true);
    // Both loaded events are here without a delivery: the setters report from inside the call, and
    // just on a change from unavailable to available.
    EXPECT_EQ(rec.Take(), (Events{"rewarded_loaded rewarded_video", "interstitial_loaded"}));

    // A video watched while the network has none left: no loaded event afterwards.
    ASSERT_TRUE(ads.ShowRewardedVideo());
    // Withdrawing availability does not interrupt the open video, whose answer still brings the
    // closed event and the result.
    ads.SetRewardedAvailable(false);
    ads.AnswerRewarded(RewardedResult::Finished);
    ads.DeliverPending();
    EXPECT_EQ(rec.Take(),
              (Events{"rewarded_opened", "impression rewarded_video", "rewarded_closed", "result finished"}));
}

TEST_F(AdsTest, ImpressionsCarryTheRevenueSetForTheirFormat) {
    ads.SetImpressionRevenue(AdFormat::Interstitial, 0.5);
    // No revenue is different from a revenue of zero: the impression must arrive with an empty
    // optional.
    ads.SetImpressionRevenue(AdFormat::RewardedVideo, std::nullopt);
    ads.ShowInterstitial();
    ads.CloseAdvert();
    ads.ShowRewardedVideo();
    ads.AnswerRewarded(RewardedResult::Finished);
    // Has to stop the test on a mismatch, because the lines below index both entries.
    ASSERT_EQ(rec.impressions.size(), 2u);
    EXPECT_EQ(rec.impressions[0].adUnit, "interstitial");
    EXPECT_EQ(rec.impressions[0].revenue, std::optional<double>(0.5));
    EXPECT_FALSE(rec.impressions[0].adNetwork.empty());
    EXPECT_FALSE(rec.impressions[0].precision.empty());
    EXPECT_EQ(rec.impressions[1].adUnit, "rewarded_video");
    EXPECT_FALSE(rec.impressions[1].revenue.has_value());
}

TEST_F(AdsTest, AListenerThatShowsTheNextAdvertFromTheClosedEventIsServed) {
    // The game may chain: an interstitial closes and a rewarded offer opens at once.
    ads.onInterstitialClosed.Add(&ads, [this] { ads.ShowRewardedVideo(); });
    ads.ShowInterstitial();
    ads.CloseAdvert();
    ASSERT_TRUE(ads.IsAdvertOpen());
    EXPECT_EQ(ads.openAdvert()->format, AdFormat::RewardedVideo);
}

TEST(AdsEngine, TheApplicationHasOneServiceWhoseDeferredEventsRunOnTheNextFrame) {
    EXPECT_THROW(AdMediation::Current(), std::logic_error);
    {
        // The block ends this engine before the next one is made, so the checks after it prove
        // that no state of the service carries over.
        engine::Engine app;
        AdMediation& ads = AdMediation::Current();
        EXPECT_EQ(&ads, &AdMediation::Current());
        int initialised = 0;
        ads.onInitialized.Add(&initialised, [&] { ++initialised; });
        ads.Init("0123456789");
        EXPECT_EQ(initialised, 0);
        app.Step(0.5f);
        EXPECT_EQ(initialised, 1);

        engine::Time::SetTimeScale(0);  // as the game does while an advert is open
        // 0.5 s and 0.25 s add up to 0.75 s. With the scale at zero the second step would not
        // count on a scaled clock.
        app.Step(0.25f);
        ads.ShowInterstitial();
        EXPECT_DOUBLE_EQ(ads.openAdvert()->openedAt, 0.75);  // unscaled time
    }
    engine::Engine next;
    EXPECT_FALSE(AdMediation::Current().isInitialized());
    EXPECT_FALSE(AdMediation::Current().IsAdvertOpen());
}

}  // namespace

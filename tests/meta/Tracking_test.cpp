// The rewarded claims' events and the impression controller.
#include <gtest/gtest.h>

#include "ads/ControllerFirebase.h"
#include "ads/Tracker.h"
#include "meta/ShopItemBase.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

namespace {

// Fixture with a running engine whose analytics log the tests read back. The engine member is
// built before the constructor's body runs, so the clearing also drops messages from the engine's
// own start.
struct Tracking : ::testing::Test {
    Tracking() { engine::Debug::ClearCaptured(); }
    engine::Engine e;
    const std::deque<engine::TrackedEvent>& Events() { return e.GetSystem<engine::AnalyticsSystem>().log().recent(); }
    // The pointers lead into the engine's log and not to copies, so they are for use within the
    // test while the events are still in it.
    std::vector<const engine::TrackedEvent*> Named(std::string_view name) {
        std::vector<const engine::TrackedEvent*> out;
        for (const auto& ev : Events())
            if (ev.event == name) out.push_back(&ev);
        return out;
    }
};

TEST_F(Tracking, ClaimsCarryTheirNamesAndAreAlwaysLogged) {
    ShopItemBase item;
    item.itemName = "Dragon";
    item.itemCategory = ItemCategory::Pet;
    Tracker::TrackShopRewardedClaim(item);
    Tracker::TrackRareCharacterRewardedClaim("MAFIA");
    Tracker::TrackPetRewardedClaim("Ufo");
    // The first two rows look at two parameters of one event, which is why the count below is one
    // for both.
    const struct {
        const char* event;
        const char* param;
        const char* value;
    } cases[] = {{"shop_item_claimed_with_rewarded", "item_name", "Dragon"},
                 {"shop_item_claimed_with_rewarded", "category", "Pet"},
                 {"rare_character_claimed_on_level_end", "rare_name", "MAFIA"},
                 {"pet_claimed_on_level_end", "rare_name", "Ufo"}};
    for (const auto& c : cases) {
        const auto found = Named(c.event);
        ASSERT_EQ(found.size(), 1u) << c.event;
        EXPECT_EQ(found[0]->service, "analytics");
        EXPECT_EQ(std::get<std::string>(*found[0]->params.Find(c.param)), c.value);
        // The claim also leaves a debug message, apart from the analytics event itself.
        EXPECT_TRUE(engine::Debug::Contains(std::string("tracking event ") + c.event));
    }
}

TEST_F(Tracking, EveryImpressionWithRevenueIsLoggedTwiceAndOneWithoutIsSkipped) {
    engine::GameObject& go = engine::CreateGameObject("ControllerFirebase");
    go.AddComponent<ControllerFirebase>();
    // The controller starts up in this frame; it must run before the first advert for the
    // impression to be logged.
    e.Step(1.0f / 60.0f);
    EXPECT_TRUE(e.GetSystem<engine::AnalyticsSystem>().crash().appStarted());
    auto& ads = engine::AdMediation::Current();
    ads.SetImpressionRevenue(engine::AdFormat::Interstitial, 0.5);
    ASSERT_TRUE(ads.ShowInterstitial());
    ads.CloseAdvert();
    const auto logged = Named("ad_impression");
    // One impression becomes two events under different names, one of each.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(Named("custom_ad_impression").size(), 1u);
    const engine::EventParams& p = logged[0]->params;
    // The order of the parameters is checked as well as their number, through the entries as they
    // were added.
    const char* order[] = {"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency", "precision"};
    ASSERT_EQ(p.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(p.entries()[i].first, order[i]);
    EXPECT_EQ(std::get<std::string>(*p.Find("ad_platform")), "ironSource");
    EXPECT_EQ(std::get<double>(*p.Find("value")), 0.5);
    EXPECT_EQ(std::get<std::string>(*p.Find("currency")), "USD");
    // The event went out through the crash service, unlike the claims, which use the analytics
    // service.
    EXPECT_EQ(logged[0]->service, "crash");

    // An impression without a revenue adds no event, so the count stays at the one from before.
    ads.SetImpressionRevenue(engine::AdFormat::Interstitial, std::nullopt);
    ASSERT_TRUE(ads.ShowInterstitial());
    ads.CloseAdvert();
    EXPECT_EQ(Named("ad_impression").size(), 1u);
}

TEST_F(Tracking, ASecondControllerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    // Neither scene has a build function, so the controllers found later are the ones this test
    // creates.
    e.SetBuildList({engine::SceneDef{"A", nullptr}, engine::SceneDef{"B", nullptr}});
    e.LoadSceneImmediate(0);
    engine::CreateGameObject("ControllerFirebase").AddComponent<ControllerFirebase>();
    engine::GameObject& second = engine::CreateGameObject("ControllerFirebase");
    second.AddComponent<ControllerFirebase>();
    // The second controller needs this frame to notice the first and remove itself.
    e.Step(1.0f / 60.0f);
    // A scene load destroys ordinary objects, so the controller still found afterwards must have
    // been kept across it.
    e.LoadSceneImmediate(1);
    e.Step(1.0f / 60.0f);
    EXPECT_EQ(engine::FindObjectsOfType<ControllerFirebase>().size(), 1u);
    ASSERT_TRUE(ControllerFirebase::Instance.get());
    auto& ads = engine::AdMediation::Current();
    // No revenue was set here, yet the impression is logged, so an interstitial reports one by
    // default. A surviving second controller would have made the count 2.
    ASSERT_TRUE(ads.ShowInterstitial());
    EXPECT_EQ(Named("ad_impression").size(), 1u) << "one controller, one impression";
}

TEST_F(Tracking, AFailedDependencyCheckIsNamedAndImpressionsStillGoThrough) {
    // The status has to be set before the frame in which the controller starts and checks it.
    e.GetSystem<engine::AnalyticsSystem>().crash().SetDependencyStatus(engine::DependencyStatus::Missing);
    engine::CreateGameObject("ControllerFirebase").AddComponent<ControllerFirebase>();
    e.Step(1.0f / 60.0f);
    EXPECT_TRUE(engine::Debug::Contains("Could not resolve all Firebase dependencies: Missing"));
    // The failed check keeps the app from being marked as started, but it does not stop the
    // controller from listening for impressions.
    EXPECT_FALSE(e.GetSystem<engine::AnalyticsSystem>().crash().appStarted());
    ASSERT_TRUE(engine::AdMediation::Current().ShowInterstitial());
    EXPECT_EQ(Named("ad_impression").size(), 1u);
}

}  // namespace

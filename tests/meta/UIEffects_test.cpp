// The screens' small effects: pulse, shine, bobbing, turning and the tap-to-close pop-up.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "presentation/UIEffects.h"

namespace {

// Each test builds its own engine, puts one effect on a bare object, moves time on by hand and
// reads the transform or the active flag back. Time passes only through Step and RunSeconds, so a
// check falls at a known moment of the effect. Single steps and taps last this one frame.
constexpr float kFrame = 1.0f / 60.0f;

TEST(UIEffects, ABouncingButtonsCycleIsFourStepsAndAPause) {
    engine::Engine e;
    engine::GameObject& go = engine::CreateGameObject("Button");
    auto& shine = go.AddComponent<ButtonShine>();
    shine.style = ButtonShine::AnimationStyle::BouncePopup;
    shine.PopupRate = 0.5f;
    e.Step(kFrame);
    EXPECT_FLOAT_EQ(shine.popup().Duration(), 4 * 0.5f + 1);
    // One whole step of the cycle, so the button stands at its first peak.
    e.RunSeconds(0.5f);
    EXPECT_NEAR(go.transform().localScale.x, 1.1f, 0.01f);

    engine::GameObject& linear = engine::CreateGameObject("Linear");
    auto& pulse = linear.AddComponent<ButtonShine>();
    e.Step(kFrame);
    // No style was set, so the 2 s are the default style's.
    EXPECT_FLOAT_EQ(pulse.popup().Duration(), 2.0f);
}

TEST(UIEffects, AShinePassWaitsItsRandomPauseThenCrossesInItsTime) {
    engine::Engine e;
    engine::GameObject& go = engine::CreateGameObject("Button");
    engine::GameObject& strip = engine::CreateGameObject("Strip");
    strip.transform().SetParent(&go.transform(), false);
    auto& shine = go.AddComponent<ButtonShine>();
    shine.shineImage = &engine::RectTransform::Of(strip);
    e.Step(kFrame);
    EXPECT_EQ(strip.transform().localPosition.x, -150.0f);
    // Passes end at 150 and jump back; count them over a long stretch.
    int passes = 0;
    float last = strip.transform().localPosition.x;
    for (int i = 0; i < 60 * 30; ++i) {
        e.Step(kFrame);
        const float x = strip.transform().localPosition.x;
        // A pass climbs from -150 to 150 and the jump back drops x by about 300, so a fall of more
        // than 100 in one frame marks one finished pass.
        if (x < last - 100) ++passes;
        last = x;
    }
    // Each pass takes 1.5 s after a pause of 0.4 to 1 s: 30 s hold 12 to 15 of them.
    EXPECT_GE(passes, 11);
    // 30 / 2.5 is 12 and 30 / 1.9 is 15.8; the bounds leave a little room for frame rounding.
    EXPECT_LE(passes, 16);
}

TEST(UIEffects, AShopModelBobsAboveItsHeight) {
    engine::Engine e;
    engine::GameObject& go = engine::CreateGameObject("Model");
    go.transform().SetPosition({0, 2, 0});
    go.AddComponent<ShopObjectAnimation>();
    e.Step(kFrame);
    // The top of the bob comes after 1.5 s, the return to the start after 3 s.
    e.RunSeconds(1.5f);
    EXPECT_NEAR(go.transform().position().y, 2.4f, 0.02f);
    e.RunSeconds(1.5f);
    EXPECT_NEAR(go.transform().position().y, 2.0f, 0.02f);
}

TEST(UIEffects, TheMenuPieceTurnsAndStandsStillWhileTheGameIsPaused) {
    engine::Engine e;
    engine::GameObject& go = engine::CreateGameObject("Decoration");
    go.AddComponent<RotatingMenuAsset>();
    e.RunSeconds(1.0f);
    const float z = go.transform().localEulerAngles().z;
    // Angles read from 0 to 360, so a turn of -20 comes back as 340.
    EXPECT_NEAR(z, 340.0f, 1.0f) << "20 degrees a second about the backward axis";
    engine::Time::SetTimeScale(0);
    e.RunSeconds(1.0f);
    EXPECT_EQ(go.transform().localEulerAngles().z, z);
}

TEST(UIEffects, ATapClosesThePopupUnlessTheLevelOfferShows) {
    engine::Engine e;
    engine::GameObject& offer = engine::CreateGameObject("OfferUI");
    engine::GameObject& popup = engine::CreateGameObject("Popup");
    popup.AddComponent<SetActiveFalseOnGlobalMouseClick>().offerUI = &offer;
    auto tap = [&] {
        // Press and release get a frame each, so the engine sees both changes.
        engine::Input::Current().FingerDown(0, {10, 10});
        e.Step(kFrame);
        engine::Input::Current().FingerUp(0, {10, 10});
        e.Step(kFrame);
    };
    tap();
    EXPECT_TRUE(popup.activeSelf()) << "the offer is showing";
    offer.SetActive(false);
    // Also shows that the earlier tap was not kept for later.
    e.RunSeconds(0.5f);
    EXPECT_TRUE(popup.activeSelf()) << "no tap, no close";
    tap();
    EXPECT_FALSE(popup.activeSelf());
}

}  // namespace

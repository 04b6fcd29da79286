/*
 * Feeds touch events to the input service and checks the fingers each frame reports, then the
 * joystick that follows them and, separately, the haptics switch. FingerDown(), FingerMove() and
 * FingerUp() are held until the next BeginFrame(), which the first tests call by hand; in the
 * engine tests a Step() makes them visible. A finger is listed from the frame that reports it down
 * through one frame that reports it up, and is gone in the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/Input.h"

using engine::Finger;
using engine::Input;
using engine::TouchJoystick;
using engine::Vector2;

namespace {

constexpr float kFrame = 1.0f / 60;

TEST(Fingers, AFingerIsDownForItsFirstFrameMovesThenIsReportedUpForOneFrame) {
    Input in;
    in.FingerDown(1, {100, 200});
    in.BeginFrame(kFrame);
    ASSERT_EQ(in.fingers().size(), 1u);
    const Finger* f = in.FindFinger(1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->WentDown());
    EXPECT_TRUE(f->isTouching);
    EXPECT_EQ(f->ScreenDelta(), Vector2::zero());
    EXPECT_EQ(f->startScreenPosition, Vector2(100, 200));

    in.FingerMove(1, {110, 195});
    in.FingerMove(1, {130, 190});  // only the frame's last position counts for the delta
    in.BeginFrame(kFrame);
    // Looked up again after the frame, so the test does not depend on a pointer into the list
    // staying valid across BeginFrame().
    f = in.FindFinger(1);
    EXPECT_FALSE(f->WentDown());
    EXPECT_EQ(f->ScreenDelta(), Vector2(30, -10));
    EXPECT_EQ(f->lastScreenPosition, Vector2(100, 200));

    in.BeginFrame(kFrame);  // no movement: no delta
    EXPECT_EQ(in.FindFinger(1)->ScreenDelta(), Vector2::zero());

    in.FingerUp(1, {140, 190});
    in.BeginFrame(kFrame);
    f = in.FindFinger(1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->WentUp());
    EXPECT_FALSE(f->isTouching);
    EXPECT_FALSE(f->tap);  // moved 50 px in all
    // Four frames have begun since the press, but the first one counts as age zero.
    EXPECT_FLOAT_EQ(f->age, 3 * kFrame);

    in.BeginFrame(kFrame);
    EXPECT_TRUE(in.fingers().empty());
}

TEST(Fingers, APressAndReleaseBetweenTwoFramesIsSeenDownThenUpAsATap) {
    Input in;
    in.FingerDown(0, {10, 10});
    // Both events wait for the same frame. The release is held back one frame more, so code that
    // polls once per frame still sees the press begin.
    in.FingerUp(0, {12, 10});
    in.BeginFrame(kFrame);
    ASSERT_EQ(in.fingers().size(), 1u);
    EXPECT_TRUE(in.fingers()[0].WentDown());
    in.BeginFrame(kFrame);
    ASSERT_EQ(in.fingers().size(), 1u);
    EXPECT_TRUE(in.fingers()[0].WentUp());
    EXPECT_TRUE(in.fingers()[0].tap);
    in.BeginFrame(kFrame);
    EXPECT_TRUE(in.fingers().empty());
}

TEST(Fingers, TapNeedsAShortPressThatBarelyMoves) {
    struct Case {
        int frames;
        float moveX;
        bool tap;
    };
    // The cases lie on both sides of the limits without fixing them: 19 px is a tap and 25 px is
    // not, 5 frames (about 0.08 s) is a tap and 30 frames (0.5 s) is not.
    const Case cases[] = {{5, 0, true}, {5, 19, true}, {5, 25, false}, {30, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.moveX << " px");
        Input in;
        in.FingerDown(1, {0, 0});
        in.BeginFrame(kFrame);
        in.FingerMove(1, {c.moveX, 0});
        // Starts at 1 because one frame has already run. The release then falls in the frame after
        // `frames` frames, which makes the age at that point frames / 60 s.
        for (int i = 1; i < c.frames; ++i) in.BeginFrame(kFrame);
        in.FingerUp(1, {c.moveX, 0});
        in.BeginFrame(kFrame);
        EXPECT_EQ(in.fingers().at(0).tap, c.tap);
    }
}

TEST(Fingers, WrittenPositionsHoldForTheFrameAndAreRenewedAtTheNext) {
    Input in;
    in.FingerDown(1, {0, 0});
    in.BeginFrame(kFrame);
    in.FingerMove(1, {40, 0});
    in.BeginFrame(kFrame);
    Finger& f = in.fingers()[0];
    f.startScreenPosition = f.lastScreenPosition;  // what the steering does each frame
    // ScreenDelta() is worked out from the fields when it is called: the finger is at 40, so a
    // last position of 30 gives 10.
    f.lastScreenPosition = {30, 0};
    EXPECT_EQ(f.ScreenDelta(), Vector2(10, 0));
    in.FingerMove(1, {45, 0});
    in.BeginFrame(kFrame);
    // The last position was renewed from the finger's real place, 40, which gives 45 - 40 = 5. Had
    // the written 30 been kept, this would be 15.
    EXPECT_EQ(in.fingers()[0].ScreenDelta(), Vector2(5, 0));
    EXPECT_EQ(in.fingers()[0].startScreenPosition, Vector2(0, 0));
}

TEST(Fingers, StrayEventsChangeNothingAndAReusedIdWaitsForTheNextFrame) {
    Input in;
    in.FingerMove(7, {1, 1});  // never went down
    in.FingerUp(7, {1, 1});
    in.BeginFrame(kFrame);
    EXPECT_TRUE(in.fingers().empty());

    in.FingerDown(1, {0, 0});
    in.BeginFrame(kFrame);
    in.FingerDown(1, {50, 50});  // a down for a finger that is down: ignored
    in.BeginFrame(kFrame);
    ASSERT_EQ(in.fingers().size(), 1u);
    EXPECT_EQ(in.fingers()[0].screenPosition, Vector2(0, 0));

    // One id cannot be going up and coming down in the same frame, so the release is reported
    // first and the new press follows a frame later with its own landing point.
    in.FingerUp(1, {0, 0});
    in.FingerDown(1, {80, 80});  // the same id lands again before the frame
    in.BeginFrame(kFrame);
    ASSERT_EQ(in.fingers().size(), 1u);
    EXPECT_TRUE(in.fingers()[0].WentUp());
    in.BeginFrame(kFrame);
    ASSERT_EQ(in.fingers().size(), 1u);
    EXPECT_TRUE(in.fingers()[0].WentDown());
    EXPECT_EQ(in.fingers()[0].screenPosition, Vector2(80, 80));
}

TEST(Fingers, PrimaryPointerAndStartedOverGui) {
    Input in;
    // The test is applied to the point where a finger lands: 1500 lies over the bar and 10 does
    // not.
    in.SetGuiHitTest([](Vector2 p) { return p.y > 1000; });  // a top bar
    in.FingerDown(0, {10, 1500});
    in.BeginFrame(kFrame);
    EXPECT_TRUE(in.PrimaryWentDown());
    EXPECT_TRUE(in.fingers()[0].startedOverGui);
    in.FingerDown(1, {10, 10});
    in.BeginFrame(kFrame);
    EXPECT_FALSE(in.PrimaryWentDown());  // a second finger is not the primary pointer
    EXPECT_FALSE(in.FindFinger(1)->startedOverGui);
    EXPECT_EQ(in.fingers()[1].index, 1);  // the order they went down in
}

// What a steering component sees during the frame.
struct FingerWatcher : engine::Component {
    // Gets one entry per frame, false when no finger is listed, so the position in the list is the
    // frame number.
    std::vector<bool> wentDown;
    void Update() override {
        const auto& fingers = Input::Current().fingers();
        wentDown.push_back(!fingers.empty() && fingers[0].WentDown());
    }
};

TEST(InputEngine, ReportedFingersReachComponentsOnTheNextFrameInUnscaledTime) {
    EXPECT_THROW(Input::Current(), std::logic_error);
    engine::Engine app;
    auto& watcher = engine::CreateGameObject("watcher").AddComponent<FingerWatcher>();
    app.Step(kFrame);
    engine::Time::SetTimeScale(0);
    Input::Current().FingerDown(0, {5, 5});
    app.Step(0.25f);
    app.Step(0.25f);
    // The finger reported between the first and second step is seen as down during the second
    // step's Update() and no longer in the third. Updates still run with the time scale at zero.
    EXPECT_EQ(watcher.wentDown, (std::vector<bool>{false, true, false}));
    // The landing frame counts as zero and the next adds its full 0.25 s, although game time
    // stands still.
    EXPECT_FLOAT_EQ(Input::Current().fingers()[0].age, 0.25f);
}

// The engine comes first because creating the object and Input::Current() both need it. The two
// references point at things that live no longer than `app`.
struct JoystickTest : ::testing::Test {
    engine::Engine app;
    TouchJoystick& stick = engine::CreateGameObject("stick").AddComponent<TouchJoystick>();
    Input& in = Input::Current();

    // Uses two frames so that the stick meets the finger where it lands and takes that as its base
    // before the finger moves.
    void Press(Vector2 down, Vector2 to) {
        in.FingerDown(1, down);
        app.Step(kFrame);
        in.FingerMove(1, to);
        app.Step(kFrame);
    }
    // Needed between two presses, because a down for an id that is still down is ignored.
    void Lift() {
        in.FingerUp(1, {0, 0});
        app.Step(kFrame);
    }
};

TEST_F(JoystickTest, DeflectionAroundWhereTheFingerLandedWithPerAxisSnapping) {
    struct Case {
        Vector2 offset;
        bool snapX, snapY;
        float deadZone;
        float h, v;
    };
    // The expected values follow from a reach of 100 px: an offset of 50 gives 0.5. (300, 400) is
    // 500 px long and is cut to length 1, giving 0.6 and 0.8, while (5, 5) gives about 0.07, below
    // the dead zone of 0.2. A snapped axis becomes 0 when the other one is larger and otherwise a
    // full 1 or -1, ties included.
    const Case cases[] = {
        {{50, 0}, false, false, 0, 0.5f, 0},       {{0, -30}, false, false, 0, 0, -0.3f},
        {{300, 400}, false, false, 0, 0.6f, 0.8f},  // clamped to the rim
        {{5, 5}, false, false, 0.2f, 0, 0},         // inside the dead zone
        {{20, 60}, true, false, 0, 0, 0.6f},        // mostly up: no horizontal
        {{60, 20}, true, false, 0, 1, 0.2f},        // mostly sideways: full right
        {{60, 20}, false, true, 0, 0.6f, 0},        // mostly sideways: no vertical
        {{-40, -40}, true, true, 0, -1, -1},        // a diagonal snaps on both axes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        stick.snapX = c.snapX;
        stick.snapY = c.snapY;
        stick.deadZone = c.deadZone;
        Press({500, 500}, Vector2(500, 500) + c.offset);
        EXPECT_TRUE(stick.isHeld());
        EXPECT_EQ(stick.currentBase(), Vector2(500, 500));
        EXPECT_NEAR(stick.Horizontal(), c.h, 1e-5f);
        EXPECT_NEAR(stick.Vertical(), c.v, 1e-5f);
        Lift();
        EXPECT_FALSE(stick.isHeld());
        EXPECT_EQ(stick.Direction(), Vector2::zero());
    }
}

TEST_F(JoystickTest, AFixedStickInItsAreaOnlyAndNothingWhileDisabled) {
    stick.mode = TouchJoystick::Mode::Fixed;
    stick.basePosition = {100, 100};
    stick.areaMin = {0, 0};
    stick.areaMax = {200, 200};
    // The landing point decides: a press that starts outside the area is not picked up.
    Press({900, 900}, {950, 900});  // outside the area
    EXPECT_FALSE(stick.isHeld());
    Lift();

    Press({120, 100}, {150, 100});
    // 150 - 100 = 50 px from the base gives 0.5; measured from the landing point at 120 it would
    // be 0.3.
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);  // measured from the fixed base, not the landing point

    stick.SetEnabled(false);
    // Disabling lets go at once, without waiting for a frame. The finger is still down and moves
    // again below, yet the stick keeps reading zero.
    EXPECT_FALSE(stick.isHeld());
    in.FingerMove(1, {200, 100});
    app.Step(kFrame);
    EXPECT_EQ(stick.Horizontal(), 0.0f);
}

TEST(HapticsService, PlaysOnlyWhileSwitchedOn) {
    EXPECT_THROW(engine::Haptics::Current(), std::logic_error);
    engine::Engine app;
    engine::Haptics& haptics = engine::Haptics::Current();
    std::vector<engine::HapticPattern> felt;
    haptics.onPlayed.Add(&felt, [&](engine::HapticPattern p) { felt.push_back(p); });
    EXPECT_TRUE(haptics.isActive());
    haptics.PlaySoftImpact();
    haptics.SetActive(false);
    haptics.PlaySoftImpact();
    haptics.SetActive(true);
    haptics.Play(engine::HapticPattern::SoftImpact);
    // Of three requests the one made while switched off is dropped: it is neither counted nor
    // played later, when the switch is on again.
    EXPECT_EQ(haptics.playedCount(), 2);
    EXPECT_EQ(felt.size(), 2u);
    EXPECT_STREQ(engine::HapticPatternName(felt[0]), "soft_impact");
}

}  // namespace

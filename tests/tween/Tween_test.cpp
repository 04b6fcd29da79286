/*
 * Drives the tween library through a real Engine: a test builds tweens or sequences, steps whole
 * frames, then compares positions, colours, handle states and callback counts with values worked
 * out by hand. Creation goes through free and static functions, so it acts on the engine that is
 * current at that moment, and an Engine must exist before objects or tweens are made. Time moves
 * when Step is called, which makes the results repeatable. Refused calls are checked through the
 * captured debug log, which is cleared before the call that should add the message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/TweenManager.h"

using namespace engine;

namespace {

// Wide enough for float rounding over a few dozen frames. Angles read back from rotations lose
// more, so those checks use 0.01 instead.
constexpr float kEps = 1e-4f;

// Something other code draws: a colour and a fill amount behind a getter and a setter.
struct Paint : Component {
    // Opaque white, so a fade to alpha 0 starts from 1 and a change in any single channel shows
    // up.
    Color color{1, 1, 1, 1};
    float fill = 0;
    // A whole-number property for the int tween to drive.
    int sets = 0;
};

// Gives a coroutine a component to run on; StartCoroutine comes from the base.
struct Host : Component {};

// Whole frames of `dt` (a power of two, so the clock adds up exactly).
void RunFor(Engine& e, float seconds, float dt = 0.125f) {
    // Rounds to the nearest whole frame, so 0.5 s at 0.125 is 4 frames. A time that is not a
    // multiple of dt is shifted: 0.3 s would become 2 frames, or 0.25 s. Tests therefore use
    // multiples of 0.125.
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) e.Step(dt);
}

// Members are built in the order they are declared, so the engine must stay first:
// CreateGameObject needs it running. Both go and t are references to things the engine owns, and a
// test that destroys go must not touch either of them afterwards.
class TweenTest : public ::testing::Test {
  protected:
    Engine engine;
    GameObject& go = CreateGameObject("mover");
    Transform& t = go.transform();

    void Run(float seconds) { RunFor(engine, seconds); }
    // Linear replaces the default ease so that expected positions are plain fractions of the
    // duration. Tests of the default ease call Tween::MoveX directly.
    Tween MoveX(float to, float d) { return Tween::MoveX(t, to, d).SetEase(Ease::Linear); }
};

// Compares axis by axis, so a failure names the axis that is off.
void ExpectVec(Vector3 actual, Vector3 expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// ---- eases ----

TEST(TweenEase, KnownPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The expected values come from the closed formulas. InCirc at 0.6 is 1 - sqrt(1 - 0.36) =
    // 0.2, InExpo at 0.5 is 2^-5 = 1/32, and InBounce is OutBounce mirrored: 1 - 0.765625 =
    // 0.234375. Several in-out eases are sampled at a quarter, because at one half they pass 0.5
    // whatever their power.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(Mathf::PI / 4)},
        {Ease::OutSine, 0.5f, std::sin(Mathf::PI / 4)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 1.0f / 32},
        {Ease::OutExpo, 0.5f, 1.0f - 1.0f / 32},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, kEps) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(TweenEase, EveryEaseRunsFromZeroToOne) {
    // Walks the enum by number, so it covers what is declared from Linear to InOutBounce without
    // gaps. An ease added after InOutBounce is not checked until this bound moves.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 0.0f), 0.0f, kEps) << e;
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 1.0f), 1.0f, kEps) << e;
    }
    // Back overshoots on its way, by more with a larger overshoot.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f);
    // The third argument is the overshoot, and 3 must reach further past the goal than the default
    // does.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f, 3.0f), EvaluateEase(Ease::OutBack, 0.8f));
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(TweenEase, CurvesThroughKeyframes) {
    // The keys span 2 seconds, so time 0.5 is u = 0.25 and smoothstep gives 3 * 0.0625 - 2 *
    // 0.015625 = 0.15625.
    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 2, 1);
    EXPECT_NEAR(smooth.Evaluate(1.0f), 0.5f, kEps);
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.15625f, kEps);  // smoothstep at a quarter
    EXPECT_NEAR(smooth.Evaluate(-1.0f), 0.0f, kEps);     // held before the first key
    EXPECT_NEAR(smooth.Evaluate(5.0f), 1.0f, kEps);      // and after the last
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_NEAR(line.Evaluate(0.25f), 0.5f, kEps);
    // Keys may arrive in any order. After the key at 0.5 is added, it must sit at index 1, between
    // the keys at 0 and 1, since evaluation looks for neighbours in time.
    AnimationCurve unordered{{1, 1}, {0, 0}};
    unordered.AddKey({0.5f, 3.0f});
    EXPECT_NEAR(unordered.keys()[1].time, 0.5f, kEps);
    EXPECT_NEAR(unordered.Evaluate(0.5f), 3.0f, kEps);
    // A curve with no keys has nothing to interpolate and gives 0.
    EXPECT_EQ(AnimationCurve{}.Evaluate(0.5f), 0.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndCustomEasesApply) {
    GameObject& a = CreateGameObject();
    GameObject& b = CreateGameObject();
    GameObject& c = CreateGameObject();
    // No SetEase here, so this one shows the default: out-quad at half time is 0.75, hence 7.5 of
    // 10.
    Tween::MoveX(a.transform(), 10, 1);
    Tween::MoveX(b.transform(), 10, 1).SetEase([](float x) { return x * x * x; });
    // A curve drawn over 4 seconds still fits a 1-second tween.
    Tween::MoveX(c.transform(), 10, 1).SetEase(AnimationCurve::Linear(0, 0, 4, 1));
    // At half time the cubic gives 0.125 * 10 = 1.25. The curve is read at half of its own 4
    // seconds, which is 0.5, hence 5. Read at 0.5 s of its own time it would give 1.25 instead.
    Run(0.5f);
    EXPECT_NEAR(a.transform().position().x, 7.5f, kEps);
    EXPECT_NEAR(b.transform().position().x, 1.25f, kEps);
    EXPECT_NEAR(c.transform().position().x, 5.0f, kEps);
}

// ---- moves, scales and single axes ----

TEST_F(TweenTest, MovesWorldAndLocalAndLeavesUndrivenAxesFree) {
    GameObject& parent = CreateGameObject("parent");
    parent.transform().localPosition = {100, 0, 0};
    GameObject& child = CreateGameObject("child");
    // With false the child keeps its local position of zero, so it starts at world x = 100 and the
    // world move runs from 100 to 0.
    child.transform().SetParent(&parent.transform(), false);
    Tween::Move(child.transform(), {0, 0, 10}, 1).SetEase(Ease::Linear);
    Tween::LocalMove(t, {4, 0, 0}, 1).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectVec(child.transform().position(), {50, 0, 5});
    ExpectVec(t.localPosition, {2, 0, 0});
    Run(0.5f);
    ExpectVec(child.transform().position(), {0, 0, 10});
    // The goal is a world position, so under a parent at x = 100 the local x must end at -100.
    ExpectVec(child.transform().localPosition, {-100, 0, 10});

    // One axis: other code may move the others meanwhile.
    GameObject& runner = CreateGameObject();
    Tween::LocalMoveZ(runner.transform(), 8, 1).SetEase(Ease::Linear);
    Tween::ScaleY(runner.transform(), 3, 1).SetEase(Ease::Linear);
    // Eight frames of 0.125 fill the one-second tweens exactly. The x written before each step
    // must survive it, which fails if the z tween writes back a whole vector it remembered from
    // its start.
    for (int i = 1; i <= 8; ++i) {
        runner.transform().localPosition.x = static_cast<float>(i);
        engine.Step(0.125f);
    }
    ExpectVec(runner.transform().localPosition, {8, 0, 8});
    ExpectVec(runner.transform().localScale, {1, 3, 1});
}

TEST_F(TweenTest, RelativeAndFromValues) {
    t.localPosition = {0, 5, 0};
    // Relative makes 0.4 a distance: the goal is 5 + 0.4 = 5.4, and half way is 5.2. Without it
    // the object would sink towards 0.4.
    Tween::LocalMoveY(t, 0.4f, 1).SetRelative().SetEase(Ease::Linear);
    GameObject& other = CreateGameObject();
    Tween::Scale(other.transform(), 2.0f, 1).From(Vector3{0, 0, 0}).SetEase(Ease::Linear);
    ExpectVec(other.transform().localScale, {0, 0, 0});  // From applies at once
    Run(0.5f);
    EXPECT_NEAR(t.localPosition.y, 5.2f, kEps);
    ExpectVec(other.transform().localScale, {1, 1, 1});
    Run(0.5f);
    EXPECT_NEAR(t.localPosition.y, 5.4f, kEps);

    Debug::ClearCaptured();
    // One step starts the tween, and From is then refused with a message. The value is a colour,
    // which a scale could not use either, but being late is what gets reported.
    Tween late = Tween::Scale(other.transform(), 1.0f, 1);
    engine.Step(0.125f);
    late.From(Color::white());
    EXPECT_TRUE(Debug::Contains("From() comes too late: the tween has already started"));
}

// ---- rotations ----

TEST_F(TweenTest, RotateModes) {
    struct Case {
        const char* name;
        Vector3 startEuler, goal;
        RotateMode mode;
        bool relative;
        float halfY, halfZ;  // Euler angles at half time (as read back, in [0, 360))
        float endY, endZ;
    };
    // Half-time values tell the modes apart where end values cannot. Fast from 0 to 270 turns -90
    // degrees, so half way reads -45, or 315. Relative Fast from 10 by -90 ends at -80, or 280,
    // and passes -35, or 325. FastBeyond360 to 360 ends where it began but reads 180 half way,
    // while Shortest does not move at all.
    const Case cases[] = {
        {"fast goes the short way", {0, 0, 0}, {0, 270, 0}, RotateMode::Fast, false, 315, 0, 270, 0},
        {"fast from near a wrap", {0, 350, 0}, {0, 10, 0}, RotateMode::Fast, false, 0, 0, 10, 0},
        {"beyond 360 takes every degree", {0, 0, 0}, {0, 0, 360}, RotateMode::FastBeyond360, false, 0, 180, 0, 0},
        {"shortest sees 360 as no turn", {0, 0, 0}, {0, 0, 360}, RotateMode::Shortest, false, 0, 0, 0, 0},
        {"shortest arc", {0, 0, 0}, {0, 90, 0}, RotateMode::Shortest, false, 45, 0, 90, 0},
        {"relative beyond 360", {0, 30, 0}, {0, 360, 0}, RotateMode::FastBeyond360, true, 210, 0, 30, 0},
        {"local axis add", {0, 30, 0}, {0, 90, 0}, RotateMode::LocalAxisAdd, false, 75, 0, 120, 0},
        {"relative fast keeps its sign", {0, 10, 0}, {0, -90, 0}, RotateMode::Fast, true, 325, 0, 280, 0},
    };
    for (const Case& c : cases) {
        // A new object per case, so no rotation carries over from the case before.
        GameObject& g = CreateGameObject(c.name);
        g.transform().SetLocalEulerAngles(c.startEuler);
        Tween rot = Tween::LocalRotate(g.transform(), c.goal, 1, c.mode).SetEase(Ease::Linear);
        // Set before the first step, while the tween can still take it; the goal is worked out
        // from the start value once the tween starts.
        rot.SetRelative(c.relative);
        Run(0.5f);
        const Vector3 half = g.transform().localEulerAngles();
        // Compares the difference round the circle, so a reading of 359.999 against an expected 0
        // counts as 0.001 off, not as 359.999.
        EXPECT_NEAR(Mathf::DeltaAngle(half.y, c.halfY), 0.0f, 0.01f) << c.name;
        EXPECT_NEAR(Mathf::DeltaAngle(half.z, c.halfZ), 0.0f, 0.01f) << c.name;
        Run(0.5f);
        const Vector3 end = g.transform().localEulerAngles();
        EXPECT_NEAR(Mathf::DeltaAngle(end.y, c.endY), 0.0f, 0.01f) << c.name;
        EXPECT_NEAR(Mathf::DeltaAngle(end.z, c.endZ), 0.0f, 0.01f) << c.name;
        EXPECT_FALSE(rot.IsActive()) << c.name;
    }
}

TEST_F(TweenTest, BeyondThreeSixtyPassesEveryAngleOfAFullTurn) {
    // The wheel's tick reads the angle while the spin runs: it must see the whole turn, not a jump.
    Tween::LocalRotate(t, {0, 0, 720}, 2, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // 720 degrees in 2 seconds is 360 a second: 0.25 s gives 90, 0.75 s gives 270, and 1.25 s
    // gives 450, which reads as 90.
    Run(0.25f);
    EXPECT_NEAR(t.localEulerAngles().z, 90.0f, 0.01f);
    Run(0.5f);
    EXPECT_NEAR(t.localEulerAngles().z, 270.0f, 0.01f);
    Run(0.5f);
    EXPECT_NEAR(t.localEulerAngles().z, 90.0f, 0.01f);  // into the second turn
}

TEST_F(TweenTest, WorldRotationUnderARotatedParent) {
    GameObject& parent = CreateGameObject();
    parent.transform().SetEulerAngles({0, 90, 0});
    t.SetParent(&parent.transform(), false);
    // The goal is a world rotation, so the parent's 90 degrees about y must be cancelled in the
    // local rotation. A tween that wrote the goal as local angles would end with the parent's turn
    // still in it.
    Tween::Rotate(t, {33, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectVec(t.eulerAngles(), {33, 0, 0}, 0.01f);
}

// ---- loops ----

TEST_F(TweenTest, LoopCountsAndEndValues) {
    struct Case {
        int loops;
        LoopType type;
        float at, valueAt;
        float end;
    };
    // Reading a row: a Yoyo of 2 loops at 1.25 s is a quarter into its way back, so 0.75, and it
    // ends at the start, 0. An odd number of Yoyo loops ends at the goal. Incremental carries each
    // loop on from the last, so 2.5 s gives 2.5 and the end is 3.
    const Case cases[] = {
        {3, LoopType::Restart, 2.5f, 0.5f, 1.0f}, {2, LoopType::Yoyo, 1.25f, 0.75f, 0.0f},
        {3, LoopType::Yoyo, 2.5f, 0.5f, 1.0f},    {3, LoopType::Incremental, 2.5f, 2.5f, 3.0f},
        {1, LoopType::Yoyo, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        // The newest engine becomes the current one, so the mover and its tween belong to it and
        // must be stepped through it. It goes at the end of the case, and its clock and tweens go
        // with it.
        Engine fresh;
        Transform& mover = CreateGameObject().transform();
        int steps = 0, completes = 0;
        Tween tw = Tween::MoveX(mover, 1, 1)
                       .SetEase(Ease::Linear)
                       .SetLoops(c.loops, c.type)
                       .OnStepComplete([&] { ++steps; })
                       .OnComplete([&] { ++completes; });
        RunFor(fresh, c.at);
        EXPECT_NEAR(mover.position().x, c.valueAt, kEps) << c.loops << " " << static_cast<int>(c.type);
        // The cast drops the fraction: at 2.5 s two one-second loops are complete.
        EXPECT_EQ(tw.CompletedLoops(), static_cast<int>(c.at));
        // Runs on to one second past the end, so a second completion or a late extra step would
        // show in the counts.
        RunFor(fresh, static_cast<float>(c.loops) + 1.0f - c.at);
        EXPECT_NEAR(mover.position().x, c.end, kEps) << c.loops << " " << static_cast<int>(c.type);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(TweenTest, EndlessYoyoBobsWithTheDefaultEase) {
    t.localPosition = {0, 2, 0};
    Tween bob = Tween::LocalMoveY(t, 0.5f, 1).SetRelative().SetLoops(-1, LoopType::Yoyo);
    // Ten loops are done after 10 s, an even number, so the eleventh runs forth: half way,
    // out-quad gives 0.75 and y is 2.375. Another 0.75 s leads to 11.25, a quarter into the way
    // back, where the ease is read at 0.75 and gives 0.9375.
    Run(10.5f);
    EXPECT_TRUE(bob.IsActive());
    EXPECT_EQ(bob.CompletedLoops(), 10);
    EXPECT_NEAR(t.localPosition.y, 2.0f + 0.5f * 0.75f, kEps);  // forth again, out-quad at half
    Run(0.75f);
    // On the way back the ease runs backwards in time: a quarter from the top is where it was a
    // quarter before the top.
    EXPECT_NEAR(t.localPosition.y, 2.0f + 0.5f * EvaluateEase(Ease::OutQuad, 0.75f), kEps);
}

TEST_F(TweenTest, ManyLoopsInOneLongFrame) {
    int steps = 0;
    // The step callback must fire for every loop passed, not once per frame. The check allows one
    // loop either way because 0.01 has no exact float value.
    Tween::MoveX(t, 1, 0.01f).SetLoops(-1).OnStepComplete([&] { ++steps; }).SetUpdate(true);
    engine.Step(1.0f);  // unscaled time is not capped, so a hundred loops pass at once
    EXPECT_NEAR(static_cast<float>(steps), 100.0f, 1.0f);
}

// ---- delays, start values, callbacks ----

TEST_F(TweenTest, DelayTakesTheStartValueWhenItEnds) {
    int starts = 0;
    // The delay ends exactly on the second run's last frame. OnStart has fired by then, but no
    // time has gone into the move itself, so x is still 6. Half a second later it is half way from
    // 6 to 10, at 8. A start value taken at creation would have given 5.
    MoveX(10, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
    Run(0.25f);
    t.localPosition.x = 6;  // moved by other code during the delay
    Run(0.25f);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(t.localPosition.x, 6.0f, kEps);
    Run(0.5f);
    EXPECT_NEAR(t.localPosition.x, 8.0f, kEps);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, ATweenStartedByACompletionFirstMovesNextFrame) {
    // The button bump: up, and when that ends back down.
    Tween second;
    // The callback writes to second by reference, so second must be declared first and outlive the
    // tween. The duration is one frame, so the completion fires in the first step.
    Tween::Scale(t, 1.3f, 0.125f).SetEase(Ease::Linear).OnComplete([&] {
        second = Tween::Scale(t, 1.0f, 0.25f).SetEase(Ease::Linear);
    });
    engine.Step(0.125f);
    ExpectVec(t.localScale, {1.3f, 1.3f, 1.3f});
    EXPECT_TRUE(second.IsActive());
    // The tween born in the completion must not use up the time of the frame it was born in. Its
    // first step then takes it half way from 1.3 to 1.0, which is 1.15.
    EXPECT_EQ(second.Elapsed(), 0.0f);
    engine.Step(0.125f);
    ExpectVec(t.localScale, {1.15f, 1.15f, 1.15f});
    engine.Step(0.125f);
    ExpectVec(t.localScale, {1, 1, 1});
}

TEST_F(TweenTest, UpdateCallbacksAndDelayedCalls) {
    int updates = 0, calls = 0;
    // Half a second is 4 frames, and the frame that finishes the tween counts as an update too.
    // The later second of running adds none.
    Tween::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnUpdate([&] { ++updates; });
    // 0.3 s falls between frames, so the call comes in the first frame at or past it: not at 0.25
    // but at 0.375, and once.
    Tween call = Tween::DelayedCall(0.3f, [&] { ++calls; });
    Run(0.25f);
    EXPECT_EQ(calls, 0);
    Run(0.125f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call.IsActive());
    Run(1.0f);
    EXPECT_EQ(updates, 4);
}

TEST_F(TweenTest, ValueTweensOfEveryKind) {
    float f = 0;
    int i = 0;
    Vector3 v;
    Color c;
    Tween::Value(0.0f, 1.0f, 1, [&](float x) { f = x; }).SetEase(Ease::Linear);
    Tween::Value(0, 10, 1, [&](int x) { i = x; }).SetEase(Ease::Linear);
    Tween::Value(Vector3{0, 0, 0}, Vector3{2, 4, 6}, 1, [&](Vector3 x) { v = x; }).SetEase(Ease::Linear);
    Tween::Value(Color::clear(), Color::white(), 1, [&](Color x) { c = x; }).SetEase(Ease::Linear);
    Run(0.375f);
    EXPECT_NEAR(f, 0.375f, kEps);
    EXPECT_EQ(i, 4);  // 3.75 rounds to 4
    ExpectVec(v, {0.75f, 1.5f, 2.25f});
    EXPECT_NEAR(c.a, 0.375f, kEps);
    Run(1.0f);
    EXPECT_EQ(i, 10);
}

TEST_F(TweenTest, ColoursFadesAndFillsThroughGettersAndSetters) {
    Paint& p = go.AddComponent<Paint>();
    p.color = {1, 0, 0, 1};
    // Getter and setter hold a reference to the component, which must live as long as they may be
    // called. The separate &p argument is the target, by which the tween is found, killed or
    // dropped.
    auto get = [&p] { return p.color; };
    auto set = [&p](Color c) { p.color = c; };
    Tween::ToColor(&p, get, set, Color{0, 0, 1, 1}, 1).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(p.color.r, 0.5f, kEps);
    EXPECT_NEAR(p.color.b, 0.5f, kEps);
    Run(0.5f);

    // A fade drives alpha only: a colour change by other code meanwhile stays.
    Tween::Fade(&p, get, set, 0.0f, 1).SetEase(Ease::InQuint);
    Run(0.5f);
    // Written between frames of the fade. It stays because the setter is handed the present colour
    // with a new alpha, not the colour from the start.
    p.color.g = 0.7f;
    Run(0.25f);
    EXPECT_NEAR(p.color.g, 0.7f, kEps);
    EXPECT_NEAR(p.color.a, 1.0f - EvaluateEase(Ease::InQuint, 0.75f), kEps);

    Tween::FillAmount(
        &p, [&p] { return p.fill; }, [&p](float x) { p.fill = x; }, 0.8f, 1)
        .SetEase(Ease::Linear);
    // An int property is rounded to the nearest whole number, and a tie goes to the even one: half
    // of 5 is 2.5 and gives 2, where rounding away from zero would give 3.
    Tween::To(
        &p, [&p] { return p.sets; }, [&p](int x) { p.sets = x; }, 5, 1)
        .SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(p.fill, 0.4f, kEps);
    EXPECT_EQ(p.sets, 2);  // 2.5 rounds to even

    Debug::ClearCaptured();
    // Without a getter there is no start value to read, so no tween is made: the call reports it
    // and returns a handle that is not active.
    EXPECT_FALSE(Tween::FillAmount(
                     &p, nullptr, [](float) {}, 1, 1)
                     .IsActive());
    EXPECT_TRUE(Debug::Contains("Tween::To needs a getter and a setter"));
}

// ---- sequences ----

TEST_F(TweenTest, SequenceAppendJoinInsertTimings) {
    Sequence s = Tween::NewSequence();
    // Join starts together with the item appended last, and Insert takes an absolute time. The x
    // move fills 0 to 1, the scale 0 to 0.5, the y move 1 to 2 and the z move 0.5 to 1, so the
    // whole takes 2 s. At 0.75 s, x is at 0.75 and z at 0.5.
    s.Append(Tween::LocalMoveX(t, 1, 1).SetEase(Ease::Linear))
        .Join(Tween::Scale(t, 2.0f, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::LocalMoveY(t, 1, 1).SetEase(Ease::Linear))
        .Insert(0.5f, Tween::LocalMoveZ(t, 1, 0.5f).SetEase(Ease::Linear));
    EXPECT_NEAR(s.Duration(), 2.0f, kEps);
    Run(0.25f);
    ExpectVec(t.localPosition, {0.25f, 0, 0});
    EXPECT_NEAR(t.localScale.x, 1.5f, kEps);
    Run(0.5f);
    ExpectVec(t.localPosition, {0.75f, 0, 0.5f});
    EXPECT_NEAR(t.localScale.x, 2.0f, kEps);
    Run(0.75f);
    ExpectVec(t.localPosition, {1, 0.5f, 1});
    Run(0.5f);
    ExpectVec(t.localPosition, {1, 1, 1});
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceIntervalsPrependAndCallbackOrder) {
    std::vector<std::string> log;
    // Keeps the log by reference and the text as a pointer, which is fine for string literals
    // because they last for the whole program.
    auto note = [&log](const char* what) { return [&log, what] { log.emplace_back(what); }; };
    Sequence s = Tween::NewSequence();
    // Before the prepend, the move fills 0 to 0.5, the gap runs to 0.75 and the lift ends at 1.
    // PrependInterval moves everything already placed by 0.25, inserted callbacks included, so the
    // gap callback goes from 0.625 to 0.875 and the total is 1.25 s.
    s.AppendCallback(note("begin"))
        .Append(Tween::LocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear).OnComplete(note("moved")))
        .AppendCallback(note("after move"))
        .AppendInterval(0.25f)
        .InsertCallback(0.625f, note("in the gap"))
        .Append(Tween::LocalMoveY(t, 1, 0.25f).OnComplete(note("lifted")))
        .PrependInterval(0.25f)
        .OnComplete(note("sequence done"))
        .OnKill(note("sequence killed"));
    EXPECT_NEAR(s.Duration(), 1.25f, kEps);
    Run(0.25f);
    EXPECT_NEAR(t.localPosition.x, 0.0f, kEps);  // the prepended pause
    Run(0.5f);
    EXPECT_NEAR(t.localPosition.x, 1.0f, kEps);
    Run(0.5f);
    // Callbacks at the same time run in the order they were added, a child's completion comes
    // before the callback appended after it, and the sequence's own completion comes before its
    // kill callback.
    const std::vector<std::string> expected{"begin",  "moved",         "after move",     "in the gap",
                                            "lifted", "sequence done", "sequence killed"};
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, RestartingSequenceKeepsEachStepsStartValue) {
    // The button pulse: 1 -> 1.2 -> 1, forever; the second step starts from 1.2 every time.
    Sequence pulse = Tween::NewSequence();
    pulse.Append(Tween::Scale(t, 1.2f, 1).SetEase(Ease::Linear))
        .Append(Tween::Scale(t, 1.0f, 1).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Restart);
    // At 1.5 s the second step is half way from 1.2 to 1.0, so 1.1. At 2.5 s the first step is
    // half way up again, also 1.1. At 6 s three loops of 2 s are complete and the scale is back at
    // 1.
    Run(1.5f);
    EXPECT_NEAR(t.localScale.x, 1.1f, kEps);
    Run(1.0f);
    EXPECT_NEAR(t.localScale.x, 1.1f, kEps);  // half way up in the second loop
    Run(3.5f);
    EXPECT_NEAR(t.localScale.x, 1.0f, kEps);  // exactly at the start of the fourth loop
    EXPECT_EQ(pulse.CompletedLoops(), 3);

    GameObject& b = CreateGameObject();
    Sequence bounce = Tween::NewSequence();
    // Checks the length alone: four steps of 0.5 s and a pause of 1 s make 3 s.
    for (float to : {1.1f, 1.0f, 1.1f, 1.0f}) bounce.Append(Tween::Scale(b.transform(), to, 0.5f));
    bounce.AppendInterval(1).SetLoops(-1);
    EXPECT_NEAR(bounce.Duration(), 4 * 0.5f + 1, kEps);
}

TEST_F(TweenTest, YoyoSequenceRunsBackThroughItsSteps) {
    int ticks = 0;
    Sequence s = Tween::NewSequence();
    // One way takes 2 s, so 2.5 s is the point 1.5 on the way back: x still 1, y half way down. At
    // 3.5 s the point is 0.5 and x is half way. The callback at 1.5 is therefore passed at 1.5 s
    // and again at 2.5 s.
    s.Append(Tween::LocalMoveX(t, 1, 1).SetEase(Ease::Linear))
        .Append(Tween::LocalMoveY(t, 1, 1).SetEase(Ease::Linear))
        .InsertCallback(1.5f, [&] { ++ticks; })
        .SetLoops(2, LoopType::Yoyo);
    Run(2.5f);
    ExpectVec(t.localPosition, {1, 0.5f, 0});
    Run(1.0f);
    ExpectVec(t.localPosition, {0.5f, 0, 0});
    Run(0.5f);
    ExpectVec(t.localPosition, {0, 0, 0});
    EXPECT_EQ(ticks, 2);  // passed once each way
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedSequencesAndTheDamageNumberPattern) {
    GameObject& number = CreateGameObject("damage");
    Paint& text = number.AddComponent<Paint>();
    int faced = 0;
    bool destroyed = false;
    Color lastColor;
    Vector3 lastScale, lastPosition;
    Sequence inner = Tween::NewSequence();
    // The inner sequence lasts as long as its longest part, 0.9 s. The scale is done after 0.21 s
    // and must hold its end value until the rest finishes.
    inner.Append(Tween::LocalMoveY(number.transform(), 0.72f, 0.9f).SetRelative())
        .Join(Tween::Fade(
                  &text, [&text] { return text.color; }, [&text](Color c) { text.color = c; }, 0, 0.9f)
                  .SetEase(Ease::InQuint))
        .Join(Tween::Scale(number.transform(), Vector3{-1, 1, 1}, 0.21f));
    Sequence outer = Tween::NewSequence();
    // The final values are copied out before Destroy, since the object cannot be read once the run
    // is over. The pause and the inner sequence make 1.4 s, which no frame hits exactly: the 12th
    // frame, at 1.5 s, completes it, hence 12 updates.
    outer.AppendInterval(0.5f).Append(inner).OnUpdate([&] { ++faced; }).OnComplete([&] {
        destroyed = true;
        lastColor = text.color;
        lastScale = number.transform().localScale;
        lastPosition = number.transform().localPosition;
        Destroy(number);
    });
    Run(0.5f);
    EXPECT_NEAR(number.transform().localPosition.y, 0.0f, kEps);
    Run(1.0f);
    EXPECT_TRUE(destroyed);
    EXPECT_NEAR(lastColor.a, 0.0f, kEps);
    EXPECT_NEAR(lastColor.r, 1.0f, kEps);
    ExpectVec(lastScale, {-1, 1, 1});
    ExpectVec(lastPosition, {0, 0.72f, 0});
    EXPECT_EQ(faced, 12);
}

TEST_F(TweenTest, SequenceRefusesBadItems) {
    Debug::ClearCaptured();
    Tween running = MoveX(1, 1);
    Sequence s = Tween::NewSequence();
    s.Append(Tween::LocalMoveY(t, 1, 1));
    // One frame starts both the lone tween and the sequence. From here on the sequence takes no
    // more items, and the lone tween is no longer fresh enough to be put into one.
    engine.Step(0.125f);
    s.Append(Tween::LocalMoveZ(t, 1, 1));
    EXPECT_TRUE(Debug::Contains("Cannot add to a sequence that has started or sits inside another sequence"));
    Sequence other = Tween::NewSequence();
    other.Append(running);
    EXPECT_TRUE(Debug::Contains("A sequence takes only a fresh tween that is in no other sequence"));
    Tween endless = Tween::Scale(t, 2.0f, 1).SetLoops(-1);
    // The endless tween is accepted, but as a single pass, so the length is 1 s. The tween refused
    // just before adds nothing to it.
    other.Append(endless);
    EXPECT_TRUE(Debug::Contains("A tween inside a sequence cannot loop forever: it plays once"));
    EXPECT_NEAR(other.Duration(), 1.0f, kEps);
}

// ---- killing ----

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    struct Case {
        bool complete;
        int loops;
        LoopType type;
        float expectX;
        int completes;
    };
    // Killing with completion jumps to the value the tween would have ended on: the goal for one
    // loop, the start for a two-loop Yoyo. An endless tween has no last value, so it takes the end
    // of the loop it is in, here 1.
    const Case cases[] = {
        {false, 1, LoopType::Restart, 0.25f, 0},
        {true, 1, LoopType::Restart, 1.0f, 1},
        {true, 2, LoopType::Yoyo, 0.0f, 1},
        {true, -1, LoopType::Yoyo, 1.0f, 1},  // endless: the end of its present loop
    };
    for (const Case& c : cases) {
        Engine fresh;
        Transform& mover = CreateGameObject().transform();
        int completes = 0, kills = 0;
        Tween tw = Tween::MoveX(mover, 1, 1)
                       .SetEase(Ease::Linear)
                       .SetLoops(c.loops, c.type)
                       .OnComplete([&] { ++completes; })
                       .OnKill([&] { ++kills; });
        RunFor(fresh, 0.25f);
        tw.Kill(c.complete);
        EXPECT_FALSE(tw.IsActive());
        EXPECT_NEAR(mover.position().x, c.expectX, kEps) << c.complete << c.loops;
        EXPECT_EQ(completes, c.completes);
        // The kill callback fires once whether or not the tween was completed first.
        EXPECT_EQ(kills, 1);
        RunFor(fresh, 1.0f);
        EXPECT_NEAR(mover.position().x, c.expectX, kEps);
        tw.Kill(true);  // a second kill of a dead handle does nothing
        EXPECT_EQ(completes, c.completes);
    }
}

TEST_F(TweenTest, KillingASequenceCompletesItsChildrenSilently) {
    int inner = 0, done = 0;
    Sequence s = Tween::NewSequence();
    // Completing the sequence puts both moves on their goals, though the second had not begun. The
    // callback between them is skipped, while the sequence's own completion still fires once.
    s.Append(Tween::LocalMoveX(t, 1, 1)).AppendCallback([&] { ++inner; }).Append(Tween::LocalMoveY(t, 2, 1));
    s.OnComplete([&] { ++done; });
    Run(0.5f);
    s.Kill(true);
    ExpectVec(t.localPosition, {1, 2, 0});
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(done, 1);

    Debug::ClearCaptured();
    Tween child = Tween::LocalMoveZ(t, 1, 1);
    Sequence again = Tween::NewSequence();
    again.Append(child);
    // The sequence owns the child's place in its timeline, so this kill is refused with a message
    // and the child stays active.
    child.Kill();
    EXPECT_TRUE(Debug::Contains("A tween inside a sequence cannot be killed on its own: kill its sequence"));
    EXPECT_TRUE(child.IsActive());
}

TEST_F(TweenTest, KillByTargetAndKillAll) {
    Paint& p = go.AddComponent<Paint>();
    GameObject& other = CreateGameObject();
    Tween onTransform = MoveX(1, 1);
    Tween onComponent = Tween::ToColor(
        &p, [&p] { return p.color; }, [&p](Color c) { p.color = c; }, Color::black(), 1);
    // A value tween has no target by itself. SetTarget ties it to the component, so that it is
    // found through the component's object below.
    Tween linked = Tween::Value(0.0f, 1.0f, 1, [](float) {}).SetTarget(p);
    Tween elsewhere = Tween::MoveX(other.transform(), 1, 1);
    EXPECT_TRUE(Tween::IsTweening(go));
    EXPECT_EQ(Tween::ActiveCount(), 4);
    EXPECT_EQ(Tween::KillAllOf(t), 1);  // only what moves the transform itself
    EXPECT_FALSE(onTransform.IsActive());
    // The two are the colour tween and the linked one; the move was already killed through the
    // transform. Passing true completes them, which is why the colour must be black.
    EXPECT_EQ(Tween::KillAllOf(go, true), 2);  // a GameObject takes its components' tweens along
    EXPECT_FALSE(onComponent.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_EQ(p.color, Color::black());
    EXPECT_TRUE(elsewhere.IsActive());
    EXPECT_FALSE(Tween::IsTweening(go));
    EXPECT_EQ(Tween::KillAll(), 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, HandlesOutliveTweensAndApplications) {
    Tween tw = MoveX(1, 0.25f);
    Tween copy = tw;
    Run(0.25f);
    EXPECT_FALSE(copy.IsActive());
    // Reused records do not revive old handles.
    Tween fresh = MoveX(2, 1);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(tw.IsActive());
    tw.Kill();
    EXPECT_TRUE(fresh.IsActive());
    {
        Engine next;  // a new application: the old handles point at nothing
        EXPECT_FALSE(fresh.IsActive());
        fresh.Kill(true);
        fresh.Pause();
        EXPECT_EQ(fresh.Duration(), 0.0f);
    }
    // With the inner engine gone the first one is current again, and the handle finds its tween.
    // The Kill and Pause made in between did not reach it.
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenTest, PauseAndPlay) {
    Tween tw = MoveX(1, 1);
    Run(0.25f);
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    // Paused time does not count: after 0.25 s of play, a second of pause and 0.25 s more, x is
    // 0.5.
    Run(1.0f);
    EXPECT_NEAR(t.position().x, 0.25f, kEps);
    tw.Play();
    Run(0.25f);
    EXPECT_NEAR(t.position().x, 0.5f, kEps);
}

// ---- clocks ----

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZero) {
    GameObject& other = CreateGameObject();
    Tween scaled = MoveX(1, 1);
    Tween unscaled = Tween::MoveX(other.transform(), 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    bool called = false;
    // The last argument puts the delayed call on the unscaled clock, so it fires even with the
    // time scale at 0.
    Tween::DelayedCall(
        0.5f, [&] { called = true; }, true);
    Time::SetTimeScale(0);
    Run(0.5f);
    EXPECT_TRUE(called);
    EXPECT_NEAR(t.position().x, 0.0f, kEps);
    EXPECT_NEAR(other.transform().position().x, 0.5f, kEps);
    t.localPosition.x = 3;  // a stopped tween leaves its target to others
    Run(0.5f);
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_NEAR(t.position().x, 3.0f, kEps);
    Time::SetTimeScale(0.5f);
    // Half a second at scale 0.5 gives 0.25 s. The second spent at scale 0 added nothing to the
    // scaled tween.
    Run(0.5f);
    EXPECT_NEAR(scaled.Elapsed(), 0.25f, kEps);
}

TEST_F(TweenTest, SpeedBasedDurations) {
    // Units per second: the stream of coins slides 1114 units at 20 a second.
    Tween flow = Tween::LocalMove(t, {0, -1114, 0}, 20).SetSpeedBased().SetEase(Ease::Linear).SetLoops(-1);
    EXPECT_EQ(flow.Duration(), 0.0f);  // known once it starts
    Run(1.0f);
    EXPECT_NEAR(flow.Duration(), 1114.0f / 20.0f, 1e-3f);
    EXPECT_NEAR(t.localPosition.y, -20.0f, 1e-3f);

    GameObject& wheel = CreateGameObject();
    // For a rotation the speed is in degrees per second: 90 degrees at 45 takes 2 s.
    Tween turn = Tween::LocalRotate(wheel.transform(), {0, 90, 0}, 45).SetSpeedBased().SetEase(Ease::Linear);
    Run(0.125f);
    EXPECT_NEAR(turn.Duration(), 2.0f, kEps);
    GameObject& still = CreateGameObject();
    Tween none = Tween::LocalMove(still.transform(), {0, 0, 0}, 5).SetSpeedBased();
    Run(0.125f);
    EXPECT_FALSE(none.IsActive());  // no distance: done at once
}

// ---- targets that go ----

TEST_F(TweenTest, TargetDestroyedMidTweenDiesQuietly) {
    Paint& p = go.AddComponent<Paint>();
    int callbacks = 0, sets = 0;
    auto count = [&callbacks] { ++callbacks; };
    // One counter serves three callbacks, so a zero at the end shows that neither an update, a
    // completion nor a kill was reported.
    Tween move = MoveX(1, 1).OnUpdate(count).OnComplete(count).OnKill(count);
    Tween colour = Tween::ToColor(
        &p, [&p] { return p.color; }, [&p, &sets](Color c) { ++sets, p.color = c; }, Color::black(), 1);
    Run(0.25f);
    const int setsBefore = sets;
    // The updates of the first run have already counted, so the counter starts afresh before the
    // object goes.
    callbacks = 0;
    Destroy(go);  // the object is still there until the end of the frame
    engine.Step(0.125f);
    EXPECT_EQ(sets, setsBefore);  // nothing touched it once it was marked
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(colour.IsActive());
    EXPECT_EQ(callbacks, 0);
    Run(1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedComponentEndsItsTweensButNotTheTransforms) {
    Paint& p = go.AddComponent<Paint>();
    Tween fill = Tween::FillAmount(
        &p, [&p] { return p.fill; }, [&p](float x) { p.fill = x; }, 1, 1);
    Tween move = MoveX(1, 1);
    // Removes the component and keeps the object. The move's target is the transform, so it must
    // play on while the fill stops.
    Destroy(p);
    Run(0.25f);
    EXPECT_FALSE(fill.IsActive());
    EXPECT_TRUE(move.IsActive());
}

TEST_F(TweenTest, SequenceLosingEveryTargetDiesButOneWithATargetLeftPlaysOn) {
    GameObject& a = CreateGameObject("a");
    GameObject& b = CreateGameObject("b");
    int doneAll = 0, doneSome = 0;
    Sequence all = Tween::NewSequence();
    all.Append(Tween::MoveX(a.transform(), 1, 1)).OnComplete([&] { ++doneAll; });
    Sequence some = Tween::NewSequence();
    // Two targets in one sequence: losing a costs it that step, but b keeps it playing to its end
    // and its completion still fires.
    some.Append(Tween::MoveX(a.transform(), 1, 1)).Join(Tween::MoveX(b.transform(), 1, 1).SetEase(Ease::Linear));
    some.OnComplete([&] { ++doneSome; });
    Run(0.25f);
    Destroy(a);
    Run(1.0f);
    EXPECT_FALSE(all.IsActive());
    EXPECT_EQ(doneAll, 0);
    EXPECT_EQ(doneSome, 1);
    EXPECT_NEAR(b.transform().position().x, 1.0f, kEps);

    // A sequence tied to an object goes with it, callbacks and all.
    GameObject& c = CreateGameObject("c");
    int ticks = 0;
    Sequence linked = Tween::NewSequence();
    // Intervals and callbacks have no target, so without SetTarget nothing would end this endless
    // sequence when c goes. The first tick comes at 0.5 s, and the next, due at 1 s, falls after
    // the destruction at 0.75 s.
    linked.AppendInterval(0.5f).AppendCallback([&] { ++ticks; }).SetTarget(c).SetLoops(-1);
    Run(0.75f);
    Destroy(c);
    Run(1.0f);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(linked.IsActive());
}

// ---- routines, capacity ----

Routine WaitFor(Tween tw, bool& done) {
    // The handle is taken by value, so it stays valid in the coroutine while it is suspended. The
    // flag is a reference and must outlive the routine.
    co_await tw.WaitForCompletion();
    done = true;
}

TEST_F(TweenTest, RoutinesAwaitCompletion) {
    Host& h = go.AddComponent<Host>();
    bool done = false, killedDone = false;
    h.StartCoroutine(WaitFor(MoveX(1, 0.5f), done));
    Tween killed = MoveX(2, 5);
    h.StartCoroutine(WaitFor(killed, killedDone));
    Run(0.5f);
    EXPECT_FALSE(done);  // completed in this frame's tween pass, after routines ran
    engine.Step(0.125f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(killedDone);
    // Killing counts as an end for whoever waits. A routine left waiting on a killed tween would
    // never go on, so it must resume on the next frame, as after a completion.
    killed.Kill();
    engine.Step(0.125f);
    EXPECT_TRUE(killedDone);
}

TEST_F(TweenTest, CapacityGrowsWithAWarning) {
    Tween::SetCapacity(2, 1);
    Debug::ClearCaptured();
    std::vector<Tween> tweens;
    // The third tween goes past the room for 2 and doubles it to 4. The second sequence likewise
    // takes its own separate limit from 1 to 2. Handles made before the growth must still work
    // after it.
    for (int i = 0; i < 3; ++i) tweens.push_back(Tween::ScaleX(t, 2, 1));
    Tween::NewSequence();
    Tween::NewSequence();
    EXPECT_TRUE(Debug::Contains("Tween capacity of 2 tweens reached: raised to 4"));
    EXPECT_TRUE(Debug::Contains("Tween capacity of 1 sequences reached: raised to 2"));
    EXPECT_EQ(engine.GetSystem<TweenManager>().tweenCapacity(), 4);
    for (const Tween& tw : tweens) EXPECT_TRUE(tw.IsActive());
    Tween::SetCapacity(1500, 50);
    EXPECT_EQ(engine.GetSystem<TweenManager>().tweenCapacity(), 1500);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensWhileTheyRun) {
    Tween victim = Tween::LocalMoveY(t, 1, 1);
    std::vector<Tween> born;
    int selfKills = 0;
    Tween killer = MoveX(1, 1);
    // The callback refers to killer itself, so the handle is declared first and the callback added
    // afterwards. It captures by reference, and the locals must outlive the tween.
    killer.OnUpdate([&] {
        victim.Kill();
        killer.Kill(true);  // completing itself from inside its own update
        for (int i = 0; i < 300; ++i) born.push_back(Tween::ScaleZ(t, 2, 1));  // grows the pool mid-pass
    });
    killer.OnComplete([&] {
        ++selfKills;
        // The tween is already completing, so this call is ignored. If it completed again, the
        // callback would call itself without end.
        killer.Kill(true);  // inside its own completion: no second completion
    });
    engine.Step(0.125f);
    EXPECT_EQ(selfKills, 1);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_FALSE(killer.IsActive());
    EXPECT_NEAR(t.position().x, 1.0f, kEps);
    // Exactly one batch of 300: the killer's update ran once, and the tweens born during the pass
    // are all still alive after it.
    EXPECT_EQ(Tween::ActiveCount(), 300);
    Run(1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace

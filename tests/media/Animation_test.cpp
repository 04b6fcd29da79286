#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/Animation.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

using namespace engine;

namespace {

using Mode = AnimatorCondition::Mode;

// A body: Idle -> Run on "Run"; any state -> Hit on "TakeHit"; Hit back to Idle once played.
std::shared_ptr<AnimatorController> BodyController() {
    auto c = std::make_shared<AnimatorController>("Body");
    c->AddParameter("Run", AnimatorParameterType::Bool)
        .AddParameter("TakeHit", AnimatorParameterType::Trigger)
        .AddParameter("ThrowSpeed", AnimatorParameterType::Float)
        .AddState({"Idle", 1.0f, true, 1.0f, {}})
        .AddState({"Run", 0.5f, true, 1.0f, {}})
        .AddState({"Hit", 0.3f, false, 1.0f, {}})
        .AddTransition({"Idle", "Run", {{"Run", Mode::If, 0}}, false, 1})
        .AddTransition({"", "Hit", {{"TakeHit", Mode::If, 0}}, false, 1})
        .AddTransition({"Hit", "Idle", {}, true, 1.0f});
    return c;
}

struct AnimatorFixture : ::testing::Test {
    Engine e;
    GameObject& go = CreateGameObject("body");
    Animator& anim = go.AddComponent<Animator>();
    void SetUp() override { anim.runtimeAnimatorController = BodyController(); }
};

}  // namespace

TEST_F(AnimatorFixture, TriggerIsConsumedByTheTransitionItFires) {
    EXPECT_EQ(anim.currentState(), "Idle");
    anim.SetTrigger("TakeHit");
    EXPECT_TRUE(anim.GetTrigger("TakeHit"));
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Hit");
    EXPECT_FALSE(anim.GetTrigger("TakeHit")) << "the transition used it up";
    EXPECT_EQ(anim.TriggerSetCount("TakeHit"), 1);
    // Hit has an exit time: back to Idle once it has played through, not before.
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Hit");
    e.RunFrames(3, 0.1f);
    EXPECT_EQ(anim.currentState(), "Idle");
}

TEST_F(AnimatorFixture, TriggerWithNoTransitionStaysSetUntilReset) {
    anim.SetTrigger("LevelEnd");  // not declared: a plain value on this animator
    e.RunFrames(3, 0.1f);
    EXPECT_TRUE(anim.GetTrigger("LevelEnd"));
    anim.ResetTrigger("LevelEnd");
    EXPECT_FALSE(anim.GetTrigger("LevelEnd"));
}

TEST_F(AnimatorFixture, ConditionsAndSpeedDriveTheStateAndTime) {
    anim.SetBool("Run", true);
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Run");
    anim.speed = 0.0f;  // a throwing body before the start stands still
    const float t = anim.stateTime();
    e.RunFrames(5, 0.1f);
    EXPECT_FLOAT_EQ(anim.stateTime(), t);
    anim.speed = 2.0f;
    e.Step(0.1f);
    EXPECT_NEAR(anim.stateTime(), t + 0.2f, 1e-5f);
}

// The controller's names are looked up once; a controller that grows after use is read afresh, and a
// condition on a value the controller does not declare still finds the animator's own value.
TEST_F(AnimatorFixture, AControllerThatGrowsAfterUseAndUndeclaredValuesStillDriveTransitions) {
    auto c = std::const_pointer_cast<AnimatorController>(anim.runtimeAnimatorController);
    e.RunFrames(3, 0.1f);        // nothing to fire for a while: a later change must still be seen
    anim.SetBool("Run", false);  // the value it already has
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Idle");
    c->AddParameter("Fly", AnimatorParameterType::Bool)
        .AddState({"Fly", 1.0f, true, 1.0f, {}, "ThrowSpeed", {}})
        .AddTransition({"Idle", "Fly", {{"Fly", Mode::If, 0}, {"Wings", Mode::Greater, 1}}, false, 1});
    anim.Rebind();
    anim.SetBool("Fly", true);
    anim.SetFloat("Wings", 1.0f);  // not above 1: stays
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Idle");
    anim.SetFloat("Wings", 2.0f);
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Fly");
    anim.SetFloat("ThrowSpeed", 3.0f);  // the state's speed parameter
    const float t = anim.stateTime();
    e.Step(0.1f);
    EXPECT_NEAR(anim.stateTime(), t + 0.3f, 1e-5f);
    anim.SetTrigger("TakeHit");  // from any state, after several quiet frames in this one
    e.Step(0.1f);
    EXPECT_EQ(anim.currentState(), "Hit");
}

TEST_F(AnimatorFixture, DisablingResetsParametersAndStateUnlessKept) {
    anim.SetBool("Dead", true);
    anim.SetBool("Run", true);
    anim.SetFloat("ThrowSpeed", 2.5f);
    e.Step(0.1f);
    ASSERT_EQ(anim.currentState(), "Run");

    go.SetActive(false);  // back into the pool
    go.SetActive(true);
    EXPECT_FALSE(anim.GetBool("Dead"));
    EXPECT_FALSE(anim.GetBool("Run"));
    EXPECT_EQ(anim.GetFloat("ThrowSpeed"), 0.0f);
    EXPECT_EQ(anim.currentState(), "Idle");

    anim.keepAnimatorStateOnDisable = true;
    anim.SetBool("isGrenade", true);
    anim.Play("Run");
    anim.SetEnabled(false);
    anim.SetEnabled(true);
    EXPECT_TRUE(anim.GetBool("isGrenade"));
    EXPECT_EQ(anim.currentState(), "Run");
}

TEST_F(AnimatorFixture, WrongTypesAndUnknownStatesAreLoggedAndIgnored) {
    Debug::ClearCaptured();
    anim.SetFloat("Run", 1.0f);
    EXPECT_TRUE(Debug::Contains("parameter 'Run' is a bool, not a float"));
    EXPECT_FALSE(anim.GetBool("Run"));

    anim.Play("Fly");
    EXPECT_TRUE(Debug::Contains("has no state 'Fly'"));
    EXPECT_EQ(anim.currentState(), "Idle");
}

TEST(Animator, PlayAStateWhosePoseFunctionMovesTheObject) {
    Engine e;
    auto& cursor = CreateGameObject("cursor");
    auto& anim = cursor.AddComponent<Animator>();
    auto c = std::make_shared<AnimatorController>("Cursor");
    c->AddState({"Still", 1.0f, true, 1.0f, {}});
    c->AddState({"Cursor", 2.0f, true, 1.0f,
                 [](GameObject& g, float t) { g.transform().localPosition.x = 300.0f * std::sin(t * Mathf::PI); }});
    anim.runtimeAnimatorController = c;
    anim.Play("Cursor");
    anim.speed = 0.5f;
    e.RunFrames(10, 0.1f);  // a second at half speed: half a second into a two-second swing
    EXPECT_NEAR(cursor.transform().localPosition.x, 300.0f, 1e-2f);
    EXPECT_NEAR(anim.normalizedTime(), 0.25f, 1e-5f);

    anim.Play("Cursor");  // already playing: carries on
    EXPECT_NEAR(anim.normalizedTime(), 0.25f, 1e-5f);
    anim.Play("Cursor", 0.0f);
    EXPECT_EQ(anim.normalizedTime(), 0.0f);

    anim.SetEnabled(false);  // the multiplier bar freezes its cursor
    const float x = cursor.transform().localPosition.x;
    e.RunFrames(3, 0.2f);
    EXPECT_EQ(cursor.transform().localPosition.x, x);
}

// A state left by its exit time, while nothing else changes, poses the object in its new state in
// the same frame.
TEST(Animator, AnExitTimeIntoAPosedStatePosesInTheFrameItFires) {
    Engine e;
    auto& go = CreateGameObject("bar");
    auto& anim = go.AddComponent<Animator>();
    auto c = std::make_shared<AnimatorController>("Bar");
    c->AddState({"Wait", 0.3f, false, 1.0f, {}});
    c->AddState({"Swing", 2.0f, true, 1.0f, [](GameObject& g, float t) { g.transform().localPosition.x = 1.0f + t; }});
    c->AddTransition({"Wait", "Swing", {}, true, 1.0f});
    anim.runtimeAnimatorController = c;
    e.RunFrames(2, 0.1f);
    EXPECT_EQ(anim.currentState(), "Wait");
    EXPECT_EQ(go.transform().localPosition.x, 0.0f);
    e.Step(0.1f);  // the end of Wait's single play
    EXPECT_EQ(anim.currentState(), "Swing");
    EXPECT_EQ(go.transform().localPosition.x, 1.0f) << "posed at the start of Swing";
    e.Step(0.1f);
    EXPECT_NEAR(go.transform().localPosition.x, 1.1f, 1e-5f);
}

TEST(Animator, WithoutAControllerItIsABagOfValues) {
    Engine e;
    auto& anim = CreateGameObject("stand").AddComponent<Animator>();
    EXPECT_FALSE(anim.hasController());
    anim.SetInteger("Weapon", 3);
    anim.Play("Anything");
    EXPECT_EQ(anim.GetInteger("Weapon"), 3);
    EXPECT_EQ(anim.currentState(), "Anything");
    e.Step(0.1f);
    EXPECT_EQ(anim.GetInteger("Weapon"), 3);
}

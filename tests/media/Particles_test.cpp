#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Particles.h"

using namespace engine;

namespace {
struct ParticleFixture : ::testing::Test {
    Engine e;
    GameObject& root = CreateGameObject("flash");
    ParticleSystem& ps = root.AddComponent<ParticleSystem>();
    GameObject& child = CreateGameObject("sparks");
    ParticleSystem& childPs = child.AddComponent<ParticleSystem>();
    void SetUp() override {
        child.transform().SetParent(&root.transform());
        ps.main().duration = 0.5f;
        ps.main().startLifetime = 0.3f;
        childPs.main().duration = 2.0f;
    }
};
}  // namespace

TEST_F(ParticleFixture, PlayEndsAfterTheDurationUnlessLooping) {
    ps.Play(false);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(childPs.isPlaying()) << "without children";
    e.RunFrames(4, 0.1f);
    EXPECT_TRUE(ps.isPlaying());
    e.RunFrames(2, 0.1f);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.IsAlive()) << "the last sparks still fly for their lifetime";
    e.RunFrames(3, 0.1f);
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_TRUE(ps.isStopped());

    ps.main().loop = true;
    ps.Play(false);
    e.RunFrames(30, 0.1f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GE(ps.completedLoops(), 5);
}

TEST_F(ParticleFixture, GameTimeDrivesTheClock) {
    ps.Play();
    Time::SetTimeScale(0.0f);  // an advert has paused the game
    e.RunFrames(20, 0.1f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.time(), 0.0f);
}

TEST_F(ParticleFixture, RestartWithChildrenThenPlay) {
    ps.Play();
    e.RunFrames(3, 0.1f);
    ASSERT_GT(childPs.time(), 0.0f);

    // A pooled projectile fires again: restart the simulation from 0, children included, and play.
    ps.Simulate(0.0f, true, true);
    EXPECT_TRUE(ps.isPaused());
    EXPECT_EQ(childPs.time(), 0.0f);
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_TRUE(childPs.isPlaying());
    EXPECT_EQ(ps.playCount(), 2);
    e.Step(0.1f);
    EXPECT_NEAR(childPs.time(), 0.1f, 1e-5f);
}

TEST_F(ParticleFixture, StopLetsSparksLiveClearRemovesThem) {
    ps.Play();
    e.Step(0.1f);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(childPs.isPlaying());
    EXPECT_TRUE(ps.IsAlive());
    ps.Clear();
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleFixture, InactiveObjectsDoNotPlayAndDeactivationStops) {
    child.SetActive(false);
    ps.Play();
    EXPECT_FALSE(childPs.isPlaying());
    EXPECT_TRUE(ps.isPlaying());
    root.SetActive(false);
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    EXPECT_FALSE(ps.isPlaying());

    ps.main().playOnAwake = true;  // the gate's wall runs whenever it is shown
    ps.main().loop = true;
    root.SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
}

namespace {
// Plays its object's effects whenever the object is shown.
struct PlayOnShow : Component {
    void OnEnable() override { gameObject().GetComponent<ParticleSystem>()->Play(); }
};
}  // namespace

// Idle systems are not ticked; each way back into playing or lingering must bring the clock back.
TEST_F(ParticleFixture, TheClockRunsAgainWheneverASystemPlaysOrLingers) {
    // Paused by a simulation (and left idle for a while), then stopped: its sparks still fade out.
    ps.Simulate(0.2f, false);
    e.RunFrames(3, 0.1f);
    EXPECT_NEAR(ps.time(), 0.2f, 1e-6f);
    ps.Stop(false);
    EXPECT_TRUE(ps.IsAlive());
    e.RunFrames(4, 0.1f);
    EXPECT_FALSE(ps.IsAlive());

    // Played again after it had gone quiet.
    e.RunFrames(3, 0.1f);
    ps.Play(false);
    e.Step(0.1f);
    EXPECT_NEAR(ps.time(), 0.1f, 1e-6f);

    // Played by its parent while the object is being shown, before the child's own hook ran.
    root.SetActive(false);
    root.AddComponent<PlayOnShow>();
    root.SetActive(true);
    ASSERT_TRUE(childPs.isPlaying());
    e.Step(0.1f);
    EXPECT_NEAR(childPs.time(), 0.1f, 1e-6f);
}

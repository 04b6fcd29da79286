/*
 * Steps an engine by hand and checks what one AudioSource and the AudioSystem behind it report.
 * Every test starts with a fresh engine, two registered clips and the source holding the
 * one-second clip. Results are read from three places: the source itself for its main clip,
 * Voices() for what sounds at the moment, one-shots included, and the play log for what was
 * started. The pause and the listener volume are set through static calls and act on top of the
 * source's own settings.
 */
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

using namespace engine;

namespace {
struct AudioFixture : ::testing::Test {
    // Members are initialised in the order they are declared, so the engine must stay first: the
    // audio system comes from it, the clips from that system, and the source's object needs a
    // running engine.
    Engine e;
    AudioSystem& audio = e.GetSystem<AudioSystem>();
    AudioClipRef win = audio.RegisterClip("levelWin", 1.0f);
    AudioClipRef fire = audio.RegisterClip("fire", 0.25f);
    AudioSource& source = CreateGameObject("levelWin").AddComponent<AudioSource>();
    void SetUp() override { source.clip = win; }
};
}  // namespace

TEST_F(AudioFixture, PlayRunsTheClipToItsEndAndRestartsFromTheStart) {
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    e.RunFrames(6, 0.1f);
    EXPECT_NEAR(source.time(), 0.6f, 1e-4f);
    const auto firstId = source.playId();
    source.Play();  // already playing: starts over
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_NE(source.playId(), firstId);
    // The restart put the clock back to 0, so 11 frames of 0.1 s reach 1.1 s, just past the
    // one-second clip.
    e.RunFrames(11, 0.1f);
    EXPECT_FALSE(source.isPlaying());

    ASSERT_EQ(audio.playLog().size(), 2u);
    EXPECT_EQ(audio.playLog()[0].clip, "levelWin");
    EXPECT_EQ(audio.playLog()[0].object, "levelWin");
    EXPECT_FALSE(audio.playLog()[0].oneShot);
    EXPECT_EQ(audio.CountPlays("levelWin"), 2);
}

TEST_F(AudioFixture, GlobalPauseHoldsEveryClockAndTimeScaleDoesNot) {
    source.Play();
    e.RunFrames(5, 0.1f);
    AudioListener::SetPause(true);  // an advert is open
    EXPECT_TRUE(AudioListener::pause());
    // Three seconds pass here, three times the clip's length, so a clock that still ran would have
    // ended the clip.
    e.RunFrames(30, 0.1f);
    EXPECT_TRUE(source.isPlaying()) << "held, not ended";
    EXPECT_NEAR(source.time(), 0.5f, 1e-4f);
    source.Play();  // a sound asked for during the pause waits at its start
    e.RunFrames(3, 0.1f);
    EXPECT_EQ(source.time(), 0.0f);

    AudioListener::SetPause(false);
    Time::SetTimeScale(0.0f);  // game time stopped, sound goes on
    e.RunFrames(5, 0.1f);
    EXPECT_NEAR(source.time(), 0.5f, 1e-4f);
    // 0.5 s played plus 0.6 s more passes the clip's end at 1.0 s, even though the time scale is
    // still 0.
    e.RunFrames(6, 0.1f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioFixture, OneShotsLayerWithoutTouchingIsPlaying) {
    source.PlayOneShot(fire);
    source.PlayOneShot(fire, 0.5f);
    EXPECT_FALSE(source.isPlaying());
    auto voices = audio.Voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[1].oneShot);
    EXPECT_FLOAT_EQ(voices[1].volume, 0.5f);
    e.RunFrames(3, 0.1f);
    EXPECT_TRUE(audio.Voices().empty()) << "a quarter-second clip is over";

    source.PlayOneShot(fire);
    source.Play();
    source.Stop();  // stops the clip and the one-shots alike
    EXPECT_TRUE(audio.Voices().empty());
    // The log counts starts, so the one-shot cut off by Stop() counts along with the two that ran
    // out.
    EXPECT_EQ(audio.CountPlays("fire"), 3);
}

TEST_F(AudioFixture, VolumesAreHeldToTheirRangeAndMuteStillPlays) {
    source.SetVolume(3.0f);
    EXPECT_EQ(source.volume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_EQ(source.volume(), 0.0f);
    source.SetVolume(0.8f);
    AudioListener::SetVolume(2.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0.5f);

    source.Play();
    ASSERT_EQ(audio.Voices().size(), 1u);
    // The voice's volume is the product of source and listener: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(audio.Voices()[0].volume, 0.4f);
    source.mute = true;
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(audio.Voices()[0].volume, 0.0f);
}

TEST_F(AudioFixture, SourcesOffOrWithoutAClipPlayNothing) {
    source.SetEnabled(false);
    Debug::ClearCaptured();
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(Debug::Contains("is disabled or inactive; nothing played"));

    source.SetEnabled(true);
    source.clip = nullptr;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    // Neither refused Play(), the disabled one nor the one without a clip, leaves an entry in the
    // log.
    EXPECT_TRUE(audio.playLog().empty());

    source.clip = win;
    source.Play();
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying()) << "deactivating a source stops it";
    EXPECT_EQ(audio.FindClip("fire"), fire);
    EXPECT_EQ(audio.FindClip("nope"), nullptr);
}

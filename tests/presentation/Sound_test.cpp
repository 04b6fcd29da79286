/*
 * Checks which clips the sound manager plays when its static events are raised, and how it limits
 * bursts of them. Each test runs against a new engine and manager: it raises events, steps the
 * engine to let time pass, then reads the audio system's play log and the manager's public
 * counters. The log builds up until cleared, so counts within a test are running totals.
 */
#include <gtest/gtest.h>

#include "content/Sounds.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "presentation/SoundManager.h"

namespace {

// Members are built in order: the engine must come first, since the audio reference is taken from
// it.
struct SoundFixture : ::testing::Test {
    engine::Engine e;
    engine::AudioSystem& audio = e.GetSystem<engine::AudioSystem>();
    SoundManager& sound = content::BuildSoundManager();
    void SetUp() override {
        // Low limits let a few calls reach them; the counts expected below rest on 3 and 2.
        sound.maxFireSoundCount = 3;
        sound.maxHitSoundCount = 2;
        e.Step(1.0f / 60);  // the manager attaches on its first frame
    }
    int Plays(const char* clip) const { return audio.CountPlays(clip); }
};

TEST_F(SoundFixture, EachCallbackPlaysItsOwnSource) {
    // A std::function wraps each raise so that events with and without an argument fit one table.
    struct Case {
        std::function<void()> raise;
        const char* clip;
    };
    const Case cases[] = {
        {[] { SoundManager::onButtonClick->Invoke(); }, "ButtonClick"},
        {[] { SoundManager::onLevelWin->Invoke(); }, "LevelWinFanfare"},
        {[] { SoundManager::onGate->Invoke(); }, "GateWhoosh"},
        {[] { SoundManager::onCollectAlly->Invoke(); }, "CollectAlly"},
        {[] { SoundManager::onEnemyDeath->Invoke(); }, "EnemyDeath"},
        {[] { SoundManager::onBarrelExplosion->Invoke(); }, "BarrelExplosion"},
        {[] { SoundManager::onchangeAge->Invoke(true); }, "AgeUpgrade"},
        {[] { SoundManager::onchangeAge->Invoke(false); }, "AgeDowngrade"},
        {[] { SoundManager::onObstacleButton->Invoke(); }, "ObstacleButtonClick"},
        {[] { SoundManager::onHit->Invoke(WeaponSoundType::Arrow); }, "ArrowHit"},
        {[] { SoundManager::onHit->Invoke(WeaponSoundType::Rifle); }, "RifleHit"},
        {[] { SoundManager::onHit->Invoke(WeaponSoundType::Shotgun); }, "ShotgunHit"},
        {[] { SoundManager::onHit->Invoke(WeaponSoundType::Laser); }, "LaserHit"},
        {[] { SoundManager::onFire->Invoke(); }, "FireShot"},
    };
    for (const Case& c : cases) {
        audio.ClearPlayLog();
        c.raise();
        // Exactly one entry shows that no other source answered, and stopping here keeps the index
        // below in range.
        ASSERT_EQ(audio.playLog().size(), 1u) << c.clip;
        EXPECT_EQ(audio.playLog()[0].clip, c.clip);
        // Without this the four hit rows would pass the limit of 2 and the later ones would be
        // silent.
        e.RunSeconds(0.5f);  // drain the burst counters
    }
}

TEST_F(SoundFixture, ShotsInABurstPlayUpToTheLimitThenOneEveryFifteenHundredths) {
    for (int i = 0; i < 5; ++i) SoundManager::onFire->Invoke();
    EXPECT_EQ(Plays("FireShot"), 3) << "five shots in one frame";
    // Refused shots do not count: the index stops at 3, not 5.
    EXPECT_EQ(sound.fireSoundIndex, 3);
    // 0.15 s of frames frees one slot: the next shot plays, the one after does not.
    e.RunFrames(9, 1.0f / 60);
    // The counter went from 3 to 2, so this shot fills it again and the next is refused.
    SoundManager::onFire->Invoke();
    SoundManager::onFire->Invoke();
    EXPECT_EQ(Plays("FireShot"), 4);
    // The burst's sounds layer instead of cutting each other off.
    int layered = 0;
    for (const auto& r : audio.playLog()) layered += r.oneShot ? 1 : 0;
    EXPECT_EQ(layered, 4);
    // Counters drain one slot per 0.15 s and stop at 0.
    e.RunSeconds(2.0f);
    EXPECT_EQ(sound.fireSoundIndex, 0);
    EXPECT_EQ(sound.fireSoundTimer, 0.0f) << "the timer does not run while the counter is 0";
}

TEST_F(SoundFixture, AHitOfAnUnknownKindPlaysNothingButTakesASlot) {
    // The slot is taken before the kind matters: the count goes to 1 here, the first rifle hit
    // makes it 2, and the second is refused.
    SoundManager::onHit->Invoke(static_cast<WeaponSoundType>(7));
    EXPECT_TRUE(audio.playLog().empty());
    EXPECT_EQ(sound.hitSoundIndex, 1);
    SoundManager::onHit->Invoke(WeaponSoundType::Rifle);
    SoundManager::onHit->Invoke(WeaponSoundType::Rifle);
    EXPECT_EQ(Plays("RifleHit"), 1) << "the limit of 2 counts the silent hit";
    EXPECT_EQ(sound.fireSoundIndex, 0) << "hits and shots keep separate counters";
}

TEST_F(SoundFixture, MutedAudioStillCountsAndAPausedGameDoesNotDrain) {
    engine::AudioListener::SetVolume(0);
    for (int i = 0; i < 4; ++i) SoundManager::onFire->Invoke();
    EXPECT_EQ(sound.fireSoundIndex, 3);
    engine::Time::SetTimeScale(0);  // an advert holds the game
    // One second would free all three slots (3 x 0.15 = 0.45 s) if the drain ran on real time.
    e.RunSeconds(1.0f);
    EXPECT_EQ(sound.fireSoundIndex, 3);
    engine::Time::SetTimeScale(1);
    e.RunSeconds(1.0f);
    EXPECT_EQ(sound.fireSoundIndex, 0);
}

TEST_F(SoundFixture, ADestroyedManagerStopsListening) {
    EXPECT_TRUE(SoundManager::onFire->HasListeners());
    engine::Destroy(sound.gameObject());
    // Destruction is completed by the frame, so the listeners are checked only after a step.
    e.Step(1.0f / 60);
    // One list needs one pointer type, so the two events that carry an argument are checked
    // separately.
    for (auto* d :
         {&SoundManager::onButtonClick.get(), &SoundManager::onLevelWin.get(), &SoundManager::onGate.get(),
          &SoundManager::onCollectAlly.get(), &SoundManager::onEnemyDeath.get(), &SoundManager::onBarrelExplosion.get(),
          &SoundManager::onFire.get(), &SoundManager::onObstacleButton.get()})
        EXPECT_FALSE(d->HasListeners());
    EXPECT_FALSE(SoundManager::onHit->HasListeners());
    EXPECT_FALSE(SoundManager::onchangeAge->HasListeners());
}

}  // namespace

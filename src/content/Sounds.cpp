#include "content/Sounds.h"

#include <string>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "presentation/SoundManager.h"

namespace content {
namespace {

// The window's mixer voices a clip by the words in its name (a click, a fanfare, a whoosh, a rising or
// falling run, a shot, a hit, a zap, a boom), so each clip's name says what it should sound like.
engine::Ref<engine::AudioSource> Source(engine::GameObject& parent, const std::string& clip, float seconds) {
    engine::GameObject& go = engine::CreateGameObject(clip);
    go.transform().SetParent(&parent.transform(), false);
    auto& source = go.AddComponent<engine::AudioSource>();
    source.clip = engine::Engine::Current().GetSystem<engine::AudioSystem>().RegisterClip(clip, seconds);
    return engine::Ref<engine::AudioSource>(source);
}

}  // namespace

SoundManager& BuildSoundManager() {
    engine::GameObject& go = engine::CreateGameObject("SoundManager");
    auto& sound = go.AddComponent<SoundManager>();
    sound.buttonClick = Source(go, "ButtonClick", 0.05f);
    sound.levelWin = Source(go, "LevelWinFanfare", 0.75f);
    sound.gate = Source(go, "GateWhoosh", 0.35f);
    sound.upgradeAge = Source(go, "AgeUpgrade", 0.42f);
    sound.downgradeAge = Source(go, "AgeDowngrade", 0.5f);
    sound.collectAllySound = Source(go, "CollectAlly", 0.28f);
    sound.hit = Source(go, "Hit", 0.16f);
    sound.fire = Source(go, "FireShot", 0.11f);
    sound.arrowHit = Source(go, "ArrowHit", 0.12f);
    sound.rifleHit = Source(go, "RifleHit", 0.16f);
    sound.shotgunHit = Source(go, "ShotgunHit", 0.2f);
    sound.laserHit = Source(go, "LaserHit", 0.22f);
    sound.enemyDeath = Source(go, "EnemyDeath", 0.5f);
    sound.barrelExplosion = Source(go, "BarrelExplosion", 0.7f);
    sound.obstacleButton = Source(go, "ObstacleButtonClick", 0.05f);
    // A few shots and hits at once read as a volley; more would be noise.
    sound.maxFireSoundCount = 4;
    sound.maxHitSoundCount = 4;
    return sound;
}

}  // namespace content

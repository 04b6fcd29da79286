#pragma once
// Plays the game's sound effects. Other components never hold it: they raise these static callbacks,
// which the manager hears while it exists (a scene without one is silent). Shots and hits come in
// bursts, so those two are held to a few at once by a leaky counter: up to the limit together, then one
// more every 0.15 s while the burst goes on.
//
// Scene fields: the fifteen audio sources (one clip each) and the two burst limits.
#include "combat/WeaponType.h"
#include "framework/Singleton.h"
#include "platform/AppStatic.h"
#include "platform/Audio.h"
#include "platform/Delegate.h"

class SoundManager final : public utility::singleton::Singleton<SoundManager> {
  public:
    // Raisers invoke a callback only when it has listeners.
    static inline engine::AppStatic<engine::Delegate<void()>> onButtonClick;
    static inline engine::AppStatic<engine::Delegate<void()>> onLevelWin;
    static inline engine::AppStatic<engine::Delegate<void()>> onGate;
    static inline engine::AppStatic<engine::Delegate<void()>> onCollectAlly;
    static inline engine::AppStatic<engine::Delegate<void()>> onEnemyDeath;
    static inline engine::AppStatic<engine::Delegate<void()>> onBarrelExplosion;
    // true when the crowd's age went up, false when it went down.
    static inline engine::AppStatic<engine::Delegate<void(bool)>> onchangeAge;
    static inline engine::AppStatic<engine::Delegate<void(WeaponSoundType)>> onHit;
    static inline engine::AppStatic<engine::Delegate<void()>> onFire;
    static inline engine::AppStatic<engine::Delegate<void()>> onObstacleButton;

    engine::Ref<engine::AudioSource> buttonClick, levelWin, gate, upgradeAge, downgradeAge, collectAllySound, hit, fire;
    int maxFireSoundCount = 4;
    int maxHitSoundCount = 4;
    int fireSoundIndex = 0;  // sounds counted in the current burst
    int hitSoundIndex = 0;
    float fireSoundTimer = 0;
    float hitSoundTimer = 0;
    engine::Ref<engine::AudioSource> arrowHit, rifleHit, shotgunHit, laserHit, enemyDeath, barrelExplosion,
        obstacleButton;

    void PlayObstacleButton();

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void PlayFire();
    void PlayHit(WeaponSoundType type);
    bool attached_ = false;
};

#pragma once
// Plays the game's sound effects. Other components never hold it: they raise
// these static callbacks, which the manager hears while it exists (a scene
// without one is silent). So far: the ten callbacks; the handlers that play
// the clips come with the sound work.
//
// Scene fields: none yet.
#include "combat/WeaponType.h"
#include "framework/Singleton.h"
#include "platform/AppStatic.h"
#include "platform/Delegate.h"

class SoundManager : public utility::singleton::Singleton<SoundManager> {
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
};

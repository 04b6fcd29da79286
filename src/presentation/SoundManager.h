#pragma once
// Plays the game's sound effects. Other components never hold it: they raise
// these static callbacks, which the manager hears while it exists (a scene
// without one is silent). So far: the callbacks the level flow raises.
//
// Scene fields: none yet.
#include "framework/Singleton.h"
#include "platform/AppStatic.h"
#include "platform/Delegate.h"

class SoundManager : public utility::singleton::Singleton<SoundManager> {
public:
  // Raisers invoke a callback only when it has listeners.
  static inline engine::AppStatic<engine::Delegate<void()>> onButtonClick;
  static inline engine::AppStatic<engine::Delegate<void()>> onLevelWin;
};

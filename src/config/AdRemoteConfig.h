#pragma once
// The two advert-pacing numbers, read from the remote service when the holder is created.
#include "framework/Singleton.h"

class AdRemoteConfig final : public utility::singleton::Singleton<AdRemoteConfig> {
  public:
    float interstitialTimerCountdown = 0;
    int interstitialMinStartingLevel = 0;

    // Reads both values from the running application's service: minimum level 2 and a countdown of
    // 30 seconds when a key is absent or not a number.
    void Load();

  protected:
    void Awake() override { Load(); }
};

#pragma once
// Starts the advert mediation service when the start scene is created. The application key is the
// deployment's (a setting, never a value in the code); the unit ids are kept for the deployment's
// record and not passed to the service.
#include <array>
#include <string>

#include "platform/GameObject.h"

class InitializeQuilloAdsSDK : public engine::Component {
  public:
    std::array<std::string, 1> _bannerAdUnits{"banner"};
    std::array<std::string, 1> _interstitialAdUnits{"interstitial"};
    std::array<std::string, 1> _rewardedVideoAdUnits{"rewarded_video"};
    std::string _appKey;

    InitializeQuilloAdsSDK();

  protected:
    void Awake() override;
};

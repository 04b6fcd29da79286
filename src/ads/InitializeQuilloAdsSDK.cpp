#include "ads/InitializeQuilloAdsSDK.h"

#include "platform/Ads.h"

InitializeQuilloAdsSDK::InitializeQuilloAdsSDK() : _appKey(engine::AdMediation::ConfiguredAppKey()) {}

void InitializeQuilloAdsSDK::Awake() {
    auto& ads = engine::AdMediation::Current();
    // The start scene is made once per run; a second init would only be refused by the service.
    if (!ads.isInitialized()) ads.Init(_appKey);
}

#pragma once
// Paces the interstitial adverts with a countdown in seconds (only from a
// minimum level on; every shown advert restarts it), brings up the banner once
// the advert service is ready, and records the level at which the player would
// be asked to rate the game. One lives for the whole run.
//
// Scene fields: none (the pacing values come from AdRemoteConfig on the first
// frame).
#include "framework/Singleton.h"
#include "platform/AppStatic.h"
#include "platform/Routine.h"

class AdManager final : public utility::singleton::Singleton<AdManager> {
  public:
    bool isQuilloAdsInitialized = false;
    static inline engine::AppStatic<engine::Ref<AdManager>> instance;
    float interstitialCountDown = 60;
    float interstitialCounter = 60;
    int interstitialMinStartingLevel = 0;
    bool interstitialStartingLevelEnabled = true;
    // A banner has been loaded and shown in this run of the application.
    static inline engine::AppStatic<bool> bannerShown{false};

    // The one entry point for callers that want an interstitial.
    bool ShowInterstitialIfCan();
    bool CanShowInterstitial();
    bool ShouldInterCountStart() const;
    void ShowInterstitial();
    void ShowRewarded();
    void ResetInterstitialCounter();
    void RateUsPopup();

    void OnLoadNextLevel();
    void OnQuilloAdsSdkInitialized();
    void OnQuilloBannerLoaded();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine InterstitialCycle();
    bool subscribed_ = false;
};

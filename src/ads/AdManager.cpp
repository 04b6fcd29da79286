/*
 * Interstitial pacing rests on one number, interstitialCounter. A coroutine started in Awake
 * lowers it once a second of game time, ShowInterstitialIfCan lets an advert through once it is
 * zero or less, and showing an interstitial or a rewarded video sets it back to the configured
 * countdown. The banner follows the advert service's events instead: initialized leads to a load,
 * and loaded leads to a show.
 */
#include "ads/AdManager.h"

#include <fmt/format.h>

#include "config/AdRemoteConfig.h"
#include "config/RemoteConfigData.h"
#include "framework/LevelManager.h"
#include "framework/UIManager.h"
#include "platform/Ads.h"
#include "platform/Debug.h"
#include "save/SaveKeys.h"

void AdManager::Awake() {
    if (instance->get()) {
        // One manager per run: a later copy (from a scene that also places one)
        // goes at once.
        engine::Destroy(*this);
        return;
    }
    instance = engine::Ref<AdManager>(this);
    auto& ads = engine::AdMediation::Current();
    ads.onInitialized.Add(this, [this] { OnQuilloAdsSdkInitialized(); });
    ads.onBannerLoaded.Add(this, [this] { OnQuilloBannerLoaded(); });
    LevelManager::onLoadNextLevel->Add(this, [this] { OnLoadNextLevel(); });
    // Set only on the copy that stays, so a duplicate that returned early above has nothing to
    // remove in OnDestroy.
    subscribed_ = true;
    engine::DontDestroyOnLoad(gameObject());
    StartCoroutine(InterstitialCycle());
}

void AdManager::OnDestroy() {
    if (!subscribed_) return;
    auto& ads = engine::AdMediation::Current();
    ads.onInitialized.Remove(this);
    ads.onBannerLoaded.Remove(this);
    LevelManager::onLoadNextLevel->Remove(this);
}

void AdManager::Start() {
    engine::Debug::Log("ad manager start");
    const AdRemoteConfig& config = AdRemoteConfig::I();
    // The counter runs down while interstitialCountDown keeps this start value as the cap used in
    // OnLoadNextLevel.
    interstitialCountDown = interstitialCounter = config.interstitialTimerCountdown;
    interstitialMinStartingLevel = config.interstitialMinStartingLevel;
}

engine::Routine AdManager::InterstitialCycle() {
    for (;;) {
        co_await engine::WaitForSeconds{1.0f};
        // Nothing stops the count at zero: from 60, 75 counted seconds give -15, which still
        // passes CanShowInterstitial.
        if (ShouldInterCountStart()) interstitialCounter -= 1;
    }
}

// Gates both the counting and the showing. With a minimum level of 3, level 2 neither counts nor
// shows and level 3 does both; with the flag off, the level does not matter.
bool AdManager::ShouldInterCountStart() const {
    if (!interstitialStartingLevelEnabled) return true;
    return LevelManager::levelCount.get() >= interstitialMinStartingLevel;
}

bool AdManager::CanShowInterstitial() {
    engine::Debug::Log(fmt::format("inter counter: {}", interstitialCounter));
    return interstitialCounter <= 0;
}

bool AdManager::ShowInterstitialIfCan() {
    if (!ShouldInterCountStart()) {
        engine::Debug::Log(fmt::format("skipping interstitial as Level {} < {}", LevelManager::levelCount.get(),
                                       interstitialMinStartingLevel));
        return false;
    }
    if (CanShowInterstitial()) {
        engine::Debug::Log("can show inter");
        ShowInterstitial();
        return true;
    }
    return false;
}

void AdManager::ShowInterstitial() {
    engine::Debug::Log("Attempt to Show Interstitial");
    auto& ads = engine::AdMediation::Current();
    // Leaving before the reset keeps the counter at or below zero, so the next request can try
    // again without a new wait.
    if (!ads.IsInterstitialReady()) return;
    engine::Debug::Log("Showing Interstitial");
    ResetInterstitialCounter();
    ads.ShowInterstitial();
}

void AdManager::ShowRewarded() {
    auto& ads = engine::AdMediation::Current();
    if (!ads.IsRewardedVideoAvailable()) return;
    // A rewarded video also restarts the wait, so an interstitial does not come straight after it.
    ResetInterstitialCounter();
    ads.ShowRewardedVideo();
}

void AdManager::ResetInterstitialCounter() {
    engine::Debug::Log("setting countdown to platform");
    interstitialCounter = AdRemoteConfig::I().interstitialTimerCountdown;
}

void AdManager::OnLoadNextLevel() {
    engine::Debug::Log("AdManager.onloadnextlevel");
    // Only ever lowers the counter: with a cap of 60, 90 becomes 60 and 20 stays 20.
    if (interstitialCounter > interstitialCountDown) interstitialCounter = interstitialCountDown;
}

void AdManager::OnQuilloAdsSdkInitialized() {
    isQuilloAdsInitialized = true;
    engine::AdMediation::Current().LoadBanner();
}

void AdManager::OnQuilloBannerLoaded() {
    // Only a UI manager the scene holds: asking for one here would create a stray
    // one that outlives the scene. A UI manager created later shows the box
    // itself.
    UIManager* ui = UIManager::HasInstance() ? &UIManager::I() : engine::FindFirstObjectOfType<UIManager>();
    if (ui && ui->bannerWhiteBox) ui->bannerWhiteBox->SetActive(true);
    bannerShown = true;
    engine::AdMediation::Current().ShowBanner();
}

void AdManager::RateUsPopup() {
    engine::Debug::Log("AdManager.RateUsPopup");
    if (Save::Load(Save::Keys::rateUsAsked)) return;
    // Only the exact level matches: with rateUsPopupLevel at 5, a call at level 4 or 6 does
    // nothing and leaves the flag unset.
    if (LevelManager::levelCount.get() == RemoteConfigData::I().rateUsPopupLevel) {
        Save::Store(Save::Keys::rateUsAsked, true);
        engine::Debug::Log("Please rate us!");
        // The request the log announces is put before the player: the level's rate-us card, when the
        // scene holds a UI manager (never one made for this).
        UIManager* ui = UIManager::HasInstance() ? &UIManager::I() : engine::FindFirstObjectOfType<UIManager>();
        if (ui && ui->rateUsUI) ui->rateUsUI->SetActive(true);
    }
}

/*
 * Takes a level from its waiting state through the run to a single win or loss. BeforeStart holds
 * movement and shooting until BeforeStartButton releases them. Win lets the run go on until its
 * delay is over, while Fail stops it at once; both show their screen from a coroutine. The flags
 * winPending_ and isLevelEnded together keep a second outcome from being accepted.
 */
#include "framework/GameControl.h"

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "evolution/BodyManager.h"
#include "evolution/YearManager.h"
#include "framework/CameraTransition.h"
#include "framework/LevelManager.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/UpgradeManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "presentation/SoundManager.h"
// platform services
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Tween.h"
#include "platform/UIEvents.h"

using Tarnwick::RunnerTemplate::MovementController;

void GameControl::Awake() {
    BeforeStart();
    engine::Time::SetTargetFrameRate(60);
    engine::Tween::SetCapacity(1500, 50);
    auto& ads = engine::AdMediation::Current();
    // The handlers are keyed by this object, which is how OnDestroy finds them again.
    ads.onInterstitialOpened.Add(this, [this] { PauseGame(); });
    ads.onRewardedVideoOpened.Add(this, [this] { PauseGame(); });
    ads.onInterstitialClosed.Add(this, [this] { ResumeGame(); });
    ads.onRewardedVideoClosed.Add(this, [this] { ResumeGame(); });
    adsSubscribed_ = true;
}

void GameControl::OnDestroy() {
    // The handlers capture this object, so any left behind would call into a destroyed one.
    // Without a finished Awake there is nothing to take off.
    if (!adsSubscribed_) return;
    auto& ads = engine::AdMediation::Current();
    ads.onInterstitialOpened.Remove(this);
    ads.onRewardedVideoOpened.Remove(this);
    ads.onInterstitialClosed.Remove(this);
    ads.onRewardedVideoClosed.Remove(this);
}

void GameControl::Start() {
    // The UI needs exactly one live event system; a scene may bring its own,
    // possibly switched off.
    const std::vector<engine::EventSystem*> found = engine::EventSystem::FindAll(gameObject().engine(), true);
    if (found.empty()) {
        if (eventSystemPrefab) engine::Instantiate(eventSystemPrefab);
        return;
    }
    // One active event system is enough; if all are switched off, the first one found is turned
    // on.
    for (auto* es : found)
        if (es->gameObject().activeInHierarchy()) return;
    found.front()->gameObject().SetActive(true);
}

// Puts the level back into its waiting state, so a call after the player has tapped would halt the
// run.
void GameControl::BeforeStart() {
    if (engine::SceneManager::GetActiveScene().buildIndex == 0) {
        // The start scene has no before-start phase.
        BeforeStartButton();
        return;
    }
    ObjectShowOnUI::I().OnLevelStart();
    isLevelStarted = false;
    UIManager::I().SetState(UIState::BEFORESTART);
    MovementController::I().canPlayerMove = false;
    BodyManager::I().isShooting = false;
    if (!rateUsChecked_) {
        rateUsChecked_ = true;
        AdManager::I().RateUsPopup();
    }
}

void GameControl::BeforeStartButton() {
    isLevelStarted = true;
    if (auto* panel = UIManager::I().beforeStartUI.get()) panel->SetActive(false);
    BodyManager::I().StartShooting();
    MovementController::I().canPlayerMove = true;
    YearManager::I().SetAnims();
    CameraTransition::I().TransitionTo("MainCam");
}

void GameControl::Win() {
    if (isLevelEnded || winPending_) return;
    // Set before the listeners run, so an OnWin listener that calls Win or Fail is turned away by
    // the guard.
    winPending_ = true;
    if (OnWin.HasListeners()) OnWin.Invoke();
    StartCoroutine(WinRoutine());
}

engine::Routine GameControl::WinRoutine() {
    // Movement and shooting go on during this wait and isLevelEnded is still false; winPending_
    // alone blocks a loss here.
    co_await engine::WaitForSeconds{winUIDelay};
    if (SoundManager::onLevelWin->HasListeners()) SoundManager::onLevelWin->Invoke();
    const auto& inter = RemoteConfigData::I().interstitialOptions;
    ObjectShowOnUI& shown = ObjectShowOnUI::I();
    // The advert attempt waits in its own coroutine, so the win screen below does not wait for it.
    // After a collected pet or weapon it is left out here, and the no-thanks button makes the
    // attempt instead.
    if (inter && inter->interPlacement == RemoteConfigData::interPlacementOnLevelEnd && !shown.isPetCollected &&
        !shown.isWeaponCollected)
        StartCoroutine(WaitForInterstitailAd(inter->interWinWaitTime));
    UIManager::I().SetState(UIState::WON);
    MovementController::I().canPlayerMove = false;
    BodyManager::I().StopShooting();
    UpgradeManager::I().SetButtonsActiveAcccordingToCanPay();
    engine::Analytics::Current().LevelCompleted(LevelManager::levelCount.get());
    isLevelEnded = true;
    ObjectShowOnUI::I().ShowIfAnyObjectCollected();
}

void GameControl::Fail() {
    // A win waiting for its screen has already decided the level.
    if (isLevelEnded || winPending_) return;
    Tracker::TrackLosePosition(CrowdController::I().transform().position(), LevelManager::levelCount.get());
    // The advert and the lost screen run on separate timers: with a failUIDelay of 2, the attempt
    // comes at 0.5 seconds and the screen at 2.
    StartCoroutine(WaitForInterstitailAd(0.5f));
    MovementController::I().canPlayerMove = false;
    BodyManager::I().StopShooting();
    engine::Analytics::Current().LevelFailed(LevelManager::levelCount.get());
    isLevelEnded = true;
    StartCoroutine(FailRoutine());
}

engine::Routine GameControl::FailRoutine() {
    co_await engine::WaitForSeconds{failUIDelay};
    UIManager::I().SetState(UIState::LOST);
}

engine::Routine GameControl::WaitForInterstitailAd(float waitTime) {
    co_await engine::WaitForSeconds{waitTime};
    engine::Debug::Log("AD STARTED");
    AdManager::I().ShowInterstitialIfCan();
}

// Stopping game time also holds the WaitForSeconds delays, so a result screen that falls due
// during an advert appears after it closes.
void GameControl::PauseGame() {
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPause(true);
}

// Pauses are not counted: a single call restores normal speed and sound, whatever the time scale
// was before.
void GameControl::ResumeGame() {
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPause(false);
}

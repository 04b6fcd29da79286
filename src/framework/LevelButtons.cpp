/*
 * Holds the loading screen's background load and the two buttons that leave a level. The loading
 * coroutine holds the new scene back until it is ready and the minimum time has passed. The
 * next-level button may first turn to an offer or try an advert before LevelManager moves on.
 */
#include <fmt/format.h>

#include "ads/AdManager.h"
#include "config/RemoteConfigData.h"
#include "framework/LevelManager.h"
#include "framework/LoadSceneAsync.h"
#include "framework/TarnwickUIButtonNextLevel.h"
#include "framework/TarnwickUIButtonReloadLevel.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowOnUI.h"
#include "platform/Debug.h"
#include "platform/UIEvents.h"
#include "save/SaveKeys.h"

void LoadSceneAsync::Start() {
    engine::Debug::Log("START");
    StartCoroutine(LoadAsyncScene());
}

engine::Routine LoadSceneAsync::LoadAsyncScene() {
    float elapsed = 0;
    auto op = engine::SceneManager::LoadSceneAsync(Save::Load(Save::Keys::loadingScreenLevelCount));
    // Keeps a fast load from replacing the loading screen at once.
    op->allowSceneActivation = false;
    engine::Debug::Log(fmt::format("Pro :{}", op->progress));
    while (!op->isDone) {
        elapsed += engine::Time::deltaTime();
        if (auto* bar = slideImage.get()) bar->SetFillAmount(op->progress * 100.0f);
        // Both conditions must hold: a load ready after 0.5 seconds still waits until 2, while one
        // that takes 5 is released as soon as it is ready.
        if (op->progress >= 0.9f && elapsed >= 2.0f) op->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

void TarnwickUIButtonNextLevel::Start() {
    if (!button) return;
    // Drops the handlers already on the button, so that they do not run beside this one.
    button->onClick.Clear();
    button->onClick.Add(this, [this] { OnClick(); });
}

void TarnwickUIButtonNextLevel::OnClick() {
    RemoteConfigData& config = RemoteConfigData::I();
    if (config.ShouldShowLevelOffer(LevelManager::levelCount.get())) {
        // The offer's own buttons go on to the next level.
        UIManager::I().SetState(UIState::LEVEL_OFFER);
        return;
    }
    if (isMultiplierNoThanksButton) {
        ObjectShowOnUI& shown = ObjectShowOnUI::I();
        // The win routine left out its level-end advert for a collected object, so the attempt is
        // made here whatever the configured placement.
        if (shown.isPetCollected || shown.isWeaponCollected) {
            AdManager::I().ShowInterstitialIfCan();
        } else if (config.interstitialOptions &&
                   config.interstitialOptions->interPlacement == RemoteConfigData::interPlacementAfterMultiplier) {
            AdManager::I().ShowInterstitialIfCan();
        }
    }
    LevelManager::LoadNextScene();
}

void TarnwickUIButtonReloadLevel::Start() {
    if (button) button->onClick.Add(this, [this] { OnClick(); });
}

void TarnwickUIButtonReloadLevel::OnClick() { LevelManager::ReloadScene(); }

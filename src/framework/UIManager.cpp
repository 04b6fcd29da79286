/*
 * Shows the panels that belong to the current UI state, and runs the settings page, the sound and
 * haptics toggles and the money calls. A state change reaches onStateChange through the listener
 * added in Awake, which hides the panels first and then shows those of the new state. The money
 * calls go to the Score found on scoreUI in Awake, and without one they change nothing. Toggle
 * choices are written to the save store, where SetSoundAndHaptics reads them when the manager
 * starts.
 */
#include "framework/UIManager.h"

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "config/RemoteConfigData.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "presentation/SoundManager.h"
#include "save/SaveKeys.h"

namespace {

// A reference that yields no object is skipped, so a scene may leave a panel out.
void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
    if (auto* g = go.get()) g->SetActive(value);
}

void Hide(const engine::Ref<engine::Transform>& tr) {
    if (auto* t = tr.get()) t->gameObject().SetActive(false);
}

}  // namespace

const char* UIStateName(UIState state) {
    switch (state) {
        case UIState::INIT:
            return "INIT";
        case UIState::WON:
            return "WON";
        case UIState::LOST:
            return "LOST";
        case UIState::BEFORESTART:
            return "BEFORESTART";
        case UIState::MULTIPLIERWIN:
            return "MULTIPLIERWIN";
        case UIState::MULTIPLIERlOSE:
            return "MULTIPLIERlOSE";
        case UIState::LEVEL_OFFER:
            return "LEVEL_OFFER";
        case UIState::SHOP:
            return "SHOP";
    }
    // Reached only by a value outside the enumerators, such as 8 cast to UIState, since the switch
    // has no default.
    return "UNKNOWN";
}

void UIManager::Awake() {
    if (auto* panel = scoreUI.get()) score = panel->GetComponent<Score>();
    OnStateChange.Add(this, [this] { onStateChange(); });
}

// The listener captured this in Awake; left in place, it could be called on a destroyed manager.
void UIManager::OnDestroy() { OnStateChange.Remove(this); }

void UIManager::Start() {
    SetSoundAndHaptics();
    if (auto* box = bannerWhiteBox.get()) {
        // Only the height becomes 200; the width set in the scene is kept.
        if (auto* rect = box->GetComponent<engine::RectTransform>()) rect->SetSizeDelta({rect->sizeDelta().x, 200});
        if (AdManager::bannerShown.get()) box->SetActive(true);
    }
    shopUI = &ShopManager::I().gameObject();
}

void UIManager::onStateChange() {
    // Hiding everything first means a case below names only what it shows, without knowing which
    // state came before.
    SetActive(winUI, false);
    SetActive(lostUI, false);
    SetActive(beforeStartUI, false);
    SetActive(multiplierWinUI, false);
    SetActive(offerUI, false);
    SetActive(settingsUI, false);
    // The money panel is on unless the SHOP case turns it off again. Its activity matters beyond
    // looks: Score stores the money when the panel is hidden and restarts its periodic save when
    // the panel returns.
    SetActive(scoreUI, true);
    SetActive(shopUI, false);
    // The settings page belongs to the before-start screen: every screen change puts it away, slid out.
    if (auto* page = settingsPage.get()) {
        // A slide still under way would go on moving the page after it is placed at its closed
        // position.
        engine::Tween::KillAllOf(page->transform());
        engine::Vector3 p = page->transform().position();
        p.x = settingsPageClosedX;
        page->transform().SetPosition(p);
        page->SetActive(false);
    }

    switch (state()) {
        case UIState::INIT:
            SetActive(beforeStartUI, true);
            break;
        case UIState::WON:
            SetActive(winUI, true);
            // originalColor holds a real colour only once the BEFORESTART case has cleared the
            // background, so the flag guards the restore and is reset with it.
            if (auto* bg = beforeStartBg.get(); bg && backgroundCleared_) {
                bg->color = originalColor;
                backgroundCleared_ = false;
            }
            if (LevelManager::levelCount.get() == 1) {
                UpgradeManager& upgrades = UpgradeManager::I();
                Hide(upgrades.rateUpgradeBtnTr);
                Hide(upgrades.damageUpgradeBtnTr);
                Hide(upgrades.incomeUpgradeBtnTr);
            }
            break;
        case UIState::LOST:
            SetActive(lostUI, true);
            break;
        case UIState::BEFORESTART:
            SetActive(beforeStartUI, true);
            SetActive(startText, true);
            SetActive(settingsUI, true);
            if (Save::Load(Save::Keys::levelCount) == 1) {
                UpgradeManager& upgrades = UpgradeManager::I();
                Hide(upgrades.countUpgradeBtnTr);
                Hide(upgrades.yearUpgradeBtnTr);
                Hide(upgrades.incomeUpgradeBtnTr);
                // Every state manager re-enters this state on a scene load: remember the
                // colour only the first time, or the win screen would restore the
                // transparent one.
                if (auto* bg = beforeStartBg.get(); bg && !backgroundCleared_) {
                    originalColor = bg->color;
                    bg->color = engine::Color(0, 0, 0, 0);
                    backgroundCleared_ = true;
                }
            }
            break;
        case UIState::MULTIPLIERWIN:
            SetActive(multiplierWinUI, true);
            break;
        case UIState::LEVEL_OFFER:
            SetActive(offerUI, true);
            break;
        case UIState::SHOP:
            // The money panel gives way only when there is a shop panel to show instead.
            if (shopUI) {
                SetActive(shopUI, true);
                SetActive(scoreUI, false);
            }
            break;
        // This state has no panel of its own and falls back to the before-start panel, without the
        // settings button that BEFORESTART adds.
        case UIState::MULTIPLIERlOSE:
        default:
            SetActive(beforeStartUI, true);
            SetActive(shopUI, false);
            break;
    }
}

void UIManager::BeforeStartGame() {
    // A tap beside the open settings page closes the page; it does not start the run under it.
    if (auto* page = settingsPage.get(); page && page->activeSelf()) {
        // The page stays active until its closing slide ends, so a tap during those 0.25 seconds
        // also lands here and does not start the run.
        CloseSettings();
        return;
    }
    GameControl::I().BeforeStartButton();
}

void UIManager::WinToMultiplierButton() {
    if (SoundManager::onButtonClick->HasListeners()) SoundManager::onButtonClick->Invoke();
    SetState(UIState::MULTIPLIERWIN);
}

// The cast drops the fraction: 12.7 reads as 12. Without a Score the result is 0.
int UIManager::GetScore() const { return score ? static_cast<int>(score->score) : 0; }

// Money equal to the price is enough; without a Score nothing can be paid for.
bool UIManager::CanPay(int price) const { return score && score->score >= static_cast<float>(price); }

void UIManager::IncreaseScore(int amount) {
    if (score) score->IncreaseScore(amount);
}

void UIManager::DecreaseScore(int amount) {
    if (score) score->DecreaseScore(amount);
}

// A saved choice wins over the remote configuration. On the first start the default is saved at
// once, so later configuration changes no longer affect this player. With no settings options,
// sound starts off and haptics on.
void UIManager::SetSoundAndHaptics() {
    const auto& settings = RemoteConfigData::I().settingsOptions;
    if (Save::Exists(Save::Keys::sound)) {
        isSoundOn = Save::Load(Save::Keys::sound);
    } else {
        isSoundOn = settings ? settings->isSoundEnabledOnStart : false;
        Save::Store(Save::Keys::sound, isSoundOn);
    }
    if (Save::Exists(Save::Keys::haptic)) {
        isHapticOn = Save::Load(Save::Keys::haptic);
    } else {
        isHapticOn = settings ? settings->isHapticEnabledOnStart : true;
        Save::Store(Save::Keys::haptic, isHapticOn);
    }
    ShowOffMarker(soundBtn, !isSoundOn);
    ShowOffMarker(hapticBtn, !isHapticOn);
    engine::AudioListener::SetPause(!isSoundOn);
    engine::Haptics::Current().SetActive(isHapticOn);
}

// Works in both directions: each call flips the setting, saves it and updates the marker.
void UIManager::DisableSound() {
    isSoundOn = !isSoundOn;
    ShowOffMarker(soundBtn, !isSoundOn);
    Save::Store(Save::Keys::sound, isSoundOn);
    engine::AudioListener::SetVolume(isSoundOn ? 1.0f : 0.0f);
    if (auto* b = soundBtn.get()) Punch(*b);
}

void UIManager::DisableHaptics() {
    isHapticOn = !isHapticOn;
    ShowOffMarker(hapticBtn, !isHapticOn);
    Save::Store(Save::Keys::haptic, isHapticOn);
    engine::Haptics::Current().SetActive(isHapticOn);
    if (auto* b = hapticBtn.get()) Punch(*b);
}

// The marker is the child at index 1, so a toggle with fewer than two children is left alone.
void UIManager::ShowOffMarker(const GameObjectRef& toggle, bool off) {
    engine::GameObject* t = toggle.get();
    if (!t || t->transform().childCount() < 2) return;
    t->transform().GetChild(1).gameObject().SetActive(off);
}

// Grows the button by 0.2 on each axis, then shrinks it to scale one, not to the scale it had
// before: 1 goes to 1.2 and back in 0.4 seconds.
void UIManager::Punch(engine::GameObject& toggle) {
    engine::Transform& tr = toggle.transform();
    const engine::Vector3 up = tr.localScale + engine::Vector3(0.2f, 0.2f, 0.2f);
    // The callback runs 0.2 seconds later, when the button may be gone, so it holds a Ref and
    // checks it.
    engine::Ref<engine::Transform> target(&tr);
    engine::Tween::Scale(tr, up, 0.2f).OnComplete([target] {
        if (auto* t = target.get()) engine::Tween::Scale(*t, engine::Vector3::one(), 0.2f);
    });
}

void UIManager::OpenSettings() {
    if (SoundManager::onButtonClick->HasListeners()) SoundManager::onButtonClick->Invoke();
    if (auto* page = settingsPage.get()) {
        page->SetActive(true);
        // A new slide ends the one under way: a close still running must not hide the reopened page.
        engine::Tween::KillAllOf(page->transform());
        // The slide starts from where the page is now, so a half-closed page turns back from that
        // point.
        engine::Tween::MoveX(page->transform(), settingsPageOpenX, 0.25f);
    }
}

void UIManager::CloseSettings() {
    if (auto* page = settingsPage.get()) {
        GameObjectRef pageRef(page);
        engine::Tween::KillAllOf(page->transform());
        // The page is hidden only once it has slid out; hiding it earlier would cut the slide off
        // from view.
        engine::Tween::MoveX(page->transform(), settingsPageClosedX, 0.25f).OnComplete([pageRef] {
            SetActive(pageRef, false);
        });
    }
}

// Reports the tap and hands over to ShopManager; no panel is touched here directly.
void UIManager::OpenShop() {
    Tracker::I().Track("shop_open_button_clicked");
    ShopManager::I().OpenShop();
}

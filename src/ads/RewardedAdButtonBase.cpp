/*
 * A click puts this button's callback into the advert service's shared rewardedResult slot and
 * asks AdManager for the video. The result comes back through RewardedAdResultCallback, which runs
 * the subclass hook for it, leaves the slot and ends with OnRewardedCallback. Apart from that, a
 * spinner sits on the button while no video is available, checked again on Awake, on enable and
 * whenever a video loads.
 */
#include "ads/RewardedAdButtonBase.h"

#include <fmt/format.h>

#include <exception>

#include "ads/AdManager.h"
#include "ads/Tracker.h"
#include "framework/Singleton.h"
#include "framework/UIManager.h"
#include "platform/Ads.h"
#include "platform/Debug.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

void RewardedAdButtonBase::Awake() {
    button = GetComponent<engine::Button>();
    if (auto* b = button.get()) b->onClick.Add(this, [this] { OnButtonClick(); });
    SetButtonInteractable();
    engine::AdMediation::Current().onRewardedVideoLoaded.Add(
        this, [this](const std::string& unit) { EnableWhenRewardedReady(unit); });
    subscribed_ = true;
}

void RewardedAdButtonBase::OnEnable() { SetButtonInteractable(); }

void RewardedAdButtonBase::OnDestroy() {
    if (!subscribed_) return;
    engine::AdMediation::Current().onRewardedVideoLoaded.Remove(this);
    // A button that goes with its scene while a video is open must not be called once it is gone.
    LeaveResultSlot();
    subscribed_ = false;
}

void RewardedAdButtonBase::LeaveResultSlot() {
    engine::AdMediation::Current().rewardedResult.RemoveAll(this);
    waiting_ = false;
}

void RewardedAdButtonBase::SetButtonInteractable() {
    if (!button || forceNonInteractable) return;
    if (engine::AdMediation::Current().IsRewardedVideoAvailable()) {
        if (auto* s = spawnedSpinner.get()) engine::Destroy(*s);
        spawnedSpinner.reset();
        return;
    }
    // This runs many times in a button's life; the check on spawnedSpinner keeps a second spinner
    // from being stacked on the first.
    if (!spawnedSpinner && spinner) {
        engine::GameObject& s = engine::Instantiate(spinner, &button->transform());
        engine::RectTransform::Of(s).SetAnchoredPosition({0, 0});
        spawnedSpinner = &s;
    }
}

void RewardedAdButtonBase::SetForceNonInteractable() {
    forceNonInteractable = true;
    // A caller may come before Awake has fetched the button, so it is looked up here as well.
    if (!button) button = GetComponent<engine::Button>();
    if (auto* b = button.get()) b->interactable = false;
}

void RewardedAdButtonBase::RemoveForceNonInteractable() {
    forceNonInteractable = false;
    SetButtonInteractable();
}

void RewardedAdButtonBase::EnableWhenRewardedReady(const std::string& /*adUnitId*/) { SetButtonInteractable(); }

void RewardedAdButtonBase::OnButtonClick() {
    if (!UIManager::I().CanPay(price)) {
        engine::Debug::Log(fmt::format("You can't click RewardedAdButton {}, need {} money", ClassName(), price));
        return;
    }
    // Exactly once in the slot, however often the button is pressed before the result.
    auto& slot = engine::AdMediation::Current().rewardedResult;
    slot.RemoveAll(this);
    // The callback is in place before the video is requested, so even a result that came during
    // that call would find it.
    slot.Add(this, [this](engine::RewardedResult r) { RewardedAdResultCallback(r); });
    waiting_ = true;
    AdManager::I().ShowRewarded();
    TrackClickedEvent();
}

void RewardedAdButtonBase::RewardedAdResultCallback(engine::RewardedResult result) {
    // A hook that throws is logged here, so the slot is still left and OnRewardedCallback still
    // runs.
    try {
        switch (result) {
            case engine::RewardedResult::Failed:
                engine::Debug::Log("failed");
                OnRewardedFailed();
                break;
            case engine::RewardedResult::Skipped:
                engine::Debug::Log("skipped");
                OnRewardedSkipped();
                break;
            case engine::RewardedResult::Finished:
                engine::Debug::Log("finished");
                // Tracked ahead of the reward, so a completed video is counted even when the
                // reward hook throws.
                TrackCompletedEvent();
                OnRewardedFinished();
                break;
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(fmt::format("{}: the reward failed: {}", ClassName(), e.what()));
    }
    LeaveResultSlot();
    OnRewardedCallback();
}

// typeid on *this gives the runtime type, so each subclass gets its own event names without
// overriding anything.
std::string RewardedAdButtonBase::ClassName() const { return framework_detail::FullTypeName(typeid(*this)); }
std::string RewardedAdButtonBase::GetClickedEventName() const { return ClassName() + "_clicked"; }
std::string RewardedAdButtonBase::GetCompletedEventName() const { return ClassName() + "_completed"; }

void RewardedAdButtonBase::TrackClickedEvent() { Tracker::I().Track(GetClickedEventName()); }
void RewardedAdButtonBase::TrackCompletedEvent() { Tracker::I().Track(GetCompletedEventName()); }

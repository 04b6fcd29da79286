#pragma once
// Every button that grants something for watching a rewarded video. It shows a spinner while no video
// is available, asks for a video when clicked (if the player holds `price` money), tracks the click and
// the completion, and hands the outcome to its subclass. The click and completion events are named
// after the subclass: "<ClassName>_clicked", "<ClassName>_completed".
//
// Scene fields:
//   price     money the player must hold for a click to count (not spent here)
//   spinner   template of the loading indicator, shown while no video is available (may be unset)
#include <string>

#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Template.h"

namespace engine {
class Button;
enum class RewardedResult;
}  // namespace engine

class RewardedAdButtonBase : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    int price = 0;
    engine::TemplateRef spinner;
    engine::Ref<engine::GameObject> spawnedSpinner;
    bool forceNonInteractable = false;

    // Shows or removes the spinner by whether a video is available now.
    void SetButtonInteractable();
    void SetForceNonInteractable();
    void RemoveForceNonInteractable();

    void OnButtonClick();
    void RewardedAdResultCallback(engine::RewardedResult result);
    // The service's rewarded-video-loaded event; the unit id does not matter here.
    void EnableWhenRewardedReady(const std::string& adUnitId);

    std::string GetClickedEventName() const;
    std::string GetCompletedEventName() const;
    // The subclass's name as the events and the refusal message spell it.
    std::string ClassName() const;

    // Whether this button's result handler is in the service's slot (between a click and its result).
    bool IsWaitingForResult() const { return waiting_; }

  protected:
    virtual void OnRewardedFinished() = 0;
    virtual void OnRewardedSkipped() = 0;
    virtual void OnRewardedFailed() = 0;
    virtual void OnRewardedCallback() = 0;
    virtual void TrackClickedEvent();
    virtual void TrackCompletedEvent();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void LeaveResultSlot();
    bool subscribed_ = false;
    bool waiting_ = false;
};

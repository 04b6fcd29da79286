#pragma once
// The reward wheel of the level's menu, from the second level on: a rewarded video spins it, it turns
// several times with the pointer ticking over the part borders, and it stops on the next part of the
// fixed win order (one step per claimed spin, saved as "SPIN_INDEX"); the claim panel then pays the
// part's reward. The parts' contents come from the remote wheel record.
//
// Scene fields:
//   spinnerPartProperties   one per wheel part, in part order (eight of 45 degrees)
//   rewardTypes             picture and claim title per reward type
//   spinnerPanel, spinnerRect, spinnerPointRect, shineRect   Ref<RectTransform>
//   rotateCount, spinDuration, spinEndDuration, lastRotateAmount, spinnerPointRotateAmount
//   spinAnimationCurve, spinEndnimationCurve, spinPointEndnimationCurve   eases (none: out-quad)
//   rewardSpinnerPositioner, rewardSpinnerPositionerParent   the arm that places the parts
//   spinnerPanelOpenButton, spinButton, noThanksButton, claimPanel   Ref<GameObject>
//   claimImage, claimText, claimHeaderText, claimShine, spinnerPanelBackground, spinnerBackground
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Singleton.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/TweenEase.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine
class SpinnerLevelConfig;

enum class SpinnerRewardType { Money = 0, Pet = 1, Count = 2, Year = 3, Damage = 4, Rate = 5, Income = 6 };
// The remote configuration's name of a reward type ("Money", ...).
std::string_view SpinnerRewardTypeName(SpinnerRewardType type);

class SpinnerPartProperties {
  public:
    engine::Ref<engine::RectTransform> spinnerPartParentRect;
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Image> rewardImage;
};

class RewardTypeProperties {
  public:
    SpinnerRewardType rewardType = SpinnerRewardType::Money;
    std::string rewardSprite;
    std::string rewardHeader;
};

class SpinnerManager final : public utility::singleton::Singleton<SpinnerManager> {
  public:
    using RectRef = engine::Ref<engine::RectTransform>;
    using GameObjectRef = engine::Ref<engine::GameObject>;
    static constexpr const char* spinSaveName = "SPIN_INDEX";

    std::vector<SpinnerPartProperties> spinnerPartProperties;
    std::vector<RewardTypeProperties> rewardTypes;
    RectRef spinnerPanel, spinnerRect, spinnerPointRect, shineRect;
    int rotateCount = 5;
    std::optional<engine::AnimationCurve> spinAnimationCurve, spinEndnimationCurve, spinPointEndnimationCurve;
    float spinDuration = 4;
    float spinEndDuration = 0.5f;
    float lastRotateAmount = 5;
    float spinnerPointRotateAmount = 20;
    RectRef rewardSpinnerPositioner, rewardSpinnerPositionerParent;
    GameObjectRef spinnerPanelOpenButton;
    GameObjectRef spinButton, noThanksButton;
    GameObjectRef claimPanel;
    engine::Ref<engine::Image> claimImage;
    engine::Ref<engine::Text> claimText;
    RectRef claimShine;
    RectRef spinnerPanelBackground, spinnerBackground;
    engine::Ref<engine::Text> claimHeaderText;

    void OpenSpinnerButton();
    // Starts the spin (SpinnerSpinRewardedButton calls it after a finished video); one at a time.
    void SpinButton();
    void NoThanksButton();
    // Pays the landed part's reward and advances the win order; once per spin.
    void ClaimButton();

    // The level's wheel contents, or none without the remote record.
    const SpinnerLevelConfig* GetSpinnerLevelConfig() const;
    // The part the next spin lands on.
    int GetFixedSpinIndex();
    int GetSavedSpinIndex();
    void SaveSpinIndex(int index);
    std::string GetRewardImage(std::string_view rewardType) const;
    std::string GetRewardHeaderText(std::string_view rewardType) const;
    static std::string GetRewardAmountText(std::string_view rewardType, float value);

    bool isSpinning() const { return spinning_; }
    bool isClaimPending() const { return claimPending_; }
    int currentSpinIndex() const { return currentSpinIndex_; }
    engine::Vector3 spinnerStartRotation() const { return spinnerStartRotation_; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void SetStartProperties();
    void EnableSpinnerFromRemote();
    void SetPositionsOfSpinnerParts();
    void SetSpinnerPropertiesFromRemote();
    engine::Routine SpinRoutine();
    engine::Routine ClaimPanelRoutine();
    engine::Routine OpenRoutine();
    engine::Routine CloseRoutine();
    void PointerTo(float angle, float duration);

    engine::Sequence spinSequence, spinEndSequence, spinPointSequence;
    engine::Tween pointTween;
    engine::Vector3 spinnerStartRotation_;
    int currentSpinIndex_ = 0;
    float spinTimer_ = 0;
    bool spinning_ = false;
    bool claimPending_ = false;
    int landedIndex_ = 0;
};

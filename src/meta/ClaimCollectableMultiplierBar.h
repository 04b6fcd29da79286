#pragma once
// The reward multiplier screen after a won level: a cursor swings along a bar of zones (x2 at the
// edges to x5 in the middle); a finished rewarded video pays the level's money times the zone under
// the cursor, with a burst of coins flying to the counter, and the game moves on. The decline button
// comes after buttonAppearDelay seconds and moves on without the extra.
//
// Scene fields:
//   cursorSpeed, buttonAppearDelay        float
//   centerForMoney                        Ref<Transform>, centre of the coin burst
//   moneyImage                            template of one coin
//   cursorAnimator                        Ref<Animator>, plays the state "Cursor"
//   cursorRectTransform                   Ref<RectTransform>, x measured from the bar's centre
//   declineOfferButton, claimButton       Ref<GameObject>
//   score                                 Ref<Score>
//   multiplierText, multipliedRewardText  Ref<Text>
//   claimButtonText                       string, the claim label's prefix
//   x2Left ... x5Middle                   Ref<Text>, the zone labels
//   cursorDataList                        the zones; at least four
//   rareCharacterOffer                    Ref<RareCharacterOffer> of the same screen, or none: its
//                                         first-frame step runs before this one's, so the decline
//                                         delay it sets is always the one used
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Template.h"

namespace engine {
class Animator;
class RectTransform;
class Text;
}  // namespace engine
class Score;
class RareCharacterOffer;

namespace Tarnwick::CollectableMultiplierBar {

// One zone of the bar: its multiplier and its outer edge, as a distance from the bar's centre.
class CursorData {
  public:
    float multiplier = 1;
    float maxDistance = 0;
};

class ClaimCollectableMultiplierBar : public engine::Component {
  public:
    using TextRef = engine::Ref<engine::Text>;

    float cursorSpeed = 1;
    float adRewardMultiplier = 10;
    float noThanksReward = 10;
    float buttonAppearDelay = 1;
    engine::Ref<engine::Transform> centerForMoney;
    engine::TemplateRef moneyImage;
    engine::Ref<engine::Animator> cursorAnimator;
    engine::Ref<engine::RectTransform> cursorRectTransform;
    engine::Ref<engine::GameObject> declineOfferButton;
    // The claim button: hidden once a claim is being paid, so it pays once.
    engine::Ref<engine::GameObject> claimButton;
    engine::Ref<Score> score;
    TextRef multiplierText, multipliedRewardText, noThanksRewardText;
    std::string claimButtonText = "CLAIM";
    TextRef x2Left, x2Right, x3Left, x3Right, x4Left, x4Right, x5Middle;
    std::string multiplierDescription;
    std::vector<CursorData> cursorDataList;
    std::vector<engine::Ref<engine::GameObject>> moneyImages;
    engine::Ref<RareCharacterOffer> rareCharacterOffer;

    float barMultiplierValue() const { return barMultiplierValue_; }
    void SetBarMultiplierValue(float v) { barMultiplierValue_ = v; }
    int totalReward() const { return totalReward_; }

    // A finished claim video: the coins fly and the reward is paid. Once per screen.
    void AddReward();
    // Freezes the cursor where it stands (the multiplier keeps following the frozen cursor).
    void StopCursorAnimator();
    void CalculateMultiplierValue();
    // The first-frame step; runs once, from Start or from whoever must run before it.
    void FirstFrame();
    bool rewardStarted() const { return rewardStarted_; }

  protected:
    void Start() override { FirstFrame(); }
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void SetNoThanksButton();
    std::string GetCursorDataMultiplier(int cursorDataIndex) const;
    engine::Routine ShowNoThanksAfter(float seconds);
    engine::Routine RewardRoutine();
    // Adds the reward and leaves the screen (the level offer, the next level or a reload); once.
    void PayAndMoveOn();

    float barMultiplierValue_ = 0;
    int totalReward_ = 0;
    bool started_ = false;
    bool rewardStarted_ = false;
    bool movedOn_ = false;
    int paidReward_ = 0;
};

}  // namespace Tarnwick::CollectableMultiplierBar

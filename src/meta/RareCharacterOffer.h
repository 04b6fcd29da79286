#pragma once
// The rare-character progress on the reward multiplier screen: after every won level the bar of the
// next rare character fills by amountToFill; a full bar opens a claim popup (the character for a
// rewarded video, or the shop's rare tab on decline). While the bar fills, the multiplier bar's
// controls are held back and shown one after the other. Index 6 means all six were offered.
//
// Scene fields:
//   fillImg, fillImgBackgrounds        one filled image (and its frame) per rare character, 0 to 5
//   fillAmountText, rareCharText       Ref<Text>: the progress "%NN", the popup's name
//   bar                                Ref<ClaimCollectableMultiplierBar> of the same screen
//   amountToFill                       progress per won level (replaced by the remote value)
//   claimRareCharacterUI, claimUiDeclineBtn   the popup and its decline (shown 2.5 s after it)
//   claimImg                           one picture per rare character on the popup
//   tapTimingBG, cursor, multiplierClaimButton, multiplierNoThanksButton   the bar's controls
//   rareCharacterGlow, bgShine         decorations of the progress area
//   unlockedNote, unlockedNoteText     a note shown after a claim ("WIZARD UNLOCKED!"), closed by a tap
#include <array>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
namespace Tarnwick::CollectableMultiplierBar {
class ClaimCollectableMultiplierBar;
}

class RareCharacterOffer : public engine::Component {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    static constexpr int kRareCount = 6;

    std::vector<engine::Ref<engine::Image>> fillImg;
    std::vector<engine::Ref<engine::Image>> fillImgBackgrounds;
    engine::Ref<engine::Text> fillAmountText;
    engine::Ref<engine::Text> rareCharText;
    engine::Ref<Tarnwick::CollectableMultiplierBar::ClaimCollectableMultiplierBar> bar;
    float fillTime = 2;
    float amountToFill = 0.25f;
    GameObjectRef claimRareCharacterUI;
    GameObjectRef claimUiDeclineBtn;
    std::vector<GameObjectRef> claimImg;
    std::vector<std::string> rareNames;
    GameObjectRef tapTimingBG, cursor, multiplierClaimButton, multiplierNoThanksButton;
    GameObjectRef rareCharacterGlow, bgShine;
    GameObjectRef unlockedNote;
    engine::Ref<engine::Text> unlockedNoteText;

    // The rare character's video finished: it is unlocked at once and the next bar is next level's.
    void ClaimButton();
    // The popup's decline: the shop on its rare tab; the character stays locked there.
    void NoThanksButton();
    // Before the next level loads: the shown bar's fill becomes the saved progress (nothing at 6).
    void SavePercentageProgress();
    void DisableCharacterClaimUIObjects();
    // The first-frame step; runs once. The multiplier bar runs it before its own, so the delay this
    // sets on the bar is the one the bar uses.
    void FirstFrame();
    int RewardIndex() const { return rewardIndex; }
    float startFill() const { return startFillValue; }
    // The six saved flags' keys by index, and the names shown.
    static const std::array<const char*, kRareCount>& RareNames();

  protected:
    void Awake() override;
    void Start() override { FirstFrame(); }
    void OnEnable() override;

  private:
    engine::Routine FillImage();
    void FullBarCheck();
    void MoveToNextCharacter();
    engine::Image* Fill(int index) const;

    int rewardIndex = 0;
    float startFillValue = 0;
    bool started_ = false;
    bool filling_ = false;  // the fill routine has begun on this screen
    bool decided_ = false;  // claimed or declined on this screen
};

#pragma once
// The rare-character progress bar of the reward multiplier screen. So far: the
// bars and the save of the shown bar's progress when the next level is loaded.
//
// Scene fields:
//   fillImg   list of Ref<engine::Image>, one filled bar per rare character
//   (index 0 to 5)
#include <vector>

#include "platform/Engine.h"

namespace engine {
class Image;
}

class RareCharacterOffer : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Image>> fillImg;

    // Saves the fill of the bar of the character now offered; nothing once all
    // six were offered.
    void SavePercentageProgress();
    int RewardIndex() const { return rewardIndex; }

  protected:
    void Start() override;

  private:
    int rewardIndex = 0;
};

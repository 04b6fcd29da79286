#pragma once
// The next-level button of the win screen and (with isMultiplierNoThanksButton)
// the reward multiplier screen's decline button: the level offer when it is
// due, else an interstitial by placement, then the next level.
//
// Scene fields:
//   button                      Ref<engine::Button>
//   isMultiplierNoThanksButton  set on the multiplier screen's instance
#include "platform/Engine.h"

namespace engine {
class Button;
}

class TarnwickUIButtonNextLevel : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    bool isMultiplierNoThanksButton = false;

    void OnClick();

  protected:
    void Start() override;
};

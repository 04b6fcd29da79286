#pragma once
// The loss screen's reload button: plays the same level again.
//
// Scene fields:
//   button   Ref<engine::Button>
#include "platform/Engine.h"

namespace engine {
class Button;
}

class TarnwickUIButtonReloadLevel : public engine::Component {
  public:
    engine::Ref<engine::Button> button;

    void OnClick();

  protected:
    void Start() override;
};

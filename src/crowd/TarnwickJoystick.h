#pragma once
// Reads the touch joystick into a world direction once per physics step.
//
// Scene fields: variableJoystick.
#include "platform/Input.h"

class TarnwickJoystick : public engine::Component {
  public:
    engine::Ref<engine::TouchJoystick> variableJoystick;
    engine::Vector3 direction;  // world forward x vertical + world right x horizontal

  protected:
    void FixedUpdate() override;
};

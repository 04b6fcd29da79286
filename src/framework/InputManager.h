#pragma once
// The input state manager; it also holds the joystick read-out (the steering itself reads the fingers).
//
// Scene fields: tarnwickJoystick, handleImage, bgImage, hideJoystick.
#include "framework/ManagerBase.h"
#include "platform/Math.h"
#include "platform/UI.h"

class TarnwickJoystick;

enum class InputState { INIT = 0 };

class InputManager final : public ManagerBase<InputManager, InputState> {
  public:
    engine::Ref<TarnwickJoystick> tarnwickJoystick;
    engine::Ref<engine::Image> handleImage;
    engine::Ref<engine::Image> bgImage;
    // Hides the joystick's two images; the joystick keeps working, unseen.
    bool hideJoystick = false;

    // The joystick direction; zero without a joystick.
    engine::Vector3 direction() const;

  protected:
    void Start() override;
};

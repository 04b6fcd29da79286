/*
 * Reads the direction from the joystick and, if asked, hides its images at start by disabling just
 * those components.
 */
#include "framework/InputManager.h"

#include "crowd/TarnwickJoystick.h"

engine::Vector3 InputManager::direction() const {
    return tarnwickJoystick ? tarnwickJoystick->direction : engine::Vector3{};
}

void InputManager::Start() {
    if (!hideJoystick) return;
    if (handleImage) handleImage->SetEnabled(false);
    if (bgImage) bgImage->SetEnabled(false);
}

#include "crowd/TarnwickJoystick.h"

void TarnwickJoystick::FixedUpdate() {
    if (!variableJoystick) return;
    // The joystick applies its own per-axis snapping to the values it reports.
    direction = engine::Vector3::forward() * variableJoystick->Vertical() +
                engine::Vector3::right() * variableJoystick->Horizontal();
}

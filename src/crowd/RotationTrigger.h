#pragma once
// A corner: the runner, the crowd and the road follower turn when they enter this trigger volume.
//
// Scene fields: triggerDir (Left or Right).
#include "crowd/MovementController.h"

class RotationTrigger : public engine::Component {
  public:
    MovementController::Direction triggerDir = MovementController::Direction::Right;
};

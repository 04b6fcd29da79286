#pragma once
// The runner: forward running and steering. So far: the switch the level
// control uses to hold the crowd before the start and after the end.
//
// Scene fields: none yet.
#include "framework/Singleton.h"

namespace Tarnwick::RunnerTemplate {

class MovementController
    : public utility::singleton::Singleton<MovementController> {
public:
  enum class Direction { Forward = 0, Right = 1, Left = 2, Back = 3 };

  Direction currentDir = Direction::Forward;
  // Forward running and steering are on.
  bool canPlayerMove = true;
};

} // namespace Tarnwick::RunnerTemplate

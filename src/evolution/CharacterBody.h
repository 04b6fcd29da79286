#pragma once
// One crowd member's body. So far only what the roster drives: life, the
// shooting routine's handle and start, and the animator state by shooting mode.
// The models, weapons and the shots themselves come with the bodies' own work.
//
// Scene fields:
//   anim   Ref<engine::Animator>, the animator of the shown model
#include <memory>

#include "evolution/YearManager.h"
#include "platform/Engine.h"
#include "platform/Routine.h"

namespace engine {
class Animator;
}

class CharacterBody : public engine::Component {
public:
  float waitTime = 1;
  float animationSpeed = 1.2f;
  engine::Ref<engine::Animator> anim;
  YearManager::ShootingType shootingMode = YearManager::ShootingType::Throw;
  std::shared_ptr<engine::RoutineState> shootingRoutine;
  bool isDead = false;

  // Starts the shooting routine when the body is alive and active; a second
  // start does not stop the first.
  void StartShooting();
  float GetAnimationSpeed();
  void SetAnim();

private:
  engine::Routine ShootingRoutine();
};

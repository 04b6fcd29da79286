#pragma once
// Base of every enemy: running forward and stopping, as the level-end formation drives it.
//
// Scene fields: isRunning, runSpeed (forward step per physics step), navMeshSpeed.
#include <memory>

#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Routine.h"

class EnemyBase : public engine::Component {
  public:
    bool isRunning = false;  // runs forward when its run trigger fires (set for level-end enemies)
    float navMeshSpeed = 2.0f;
    float runSpeed = 0.2f;
    engine::Ref<engine::Animator> animator;  // taken from the enemy's own object at creation
    engine::Ref<engine::NavMeshAgent> agent;
    // The current run or chase routine; a stopped one keeps its handle, so a later StartRunning does not
    // move the enemy again.
    std::shared_ptr<engine::RoutineState> routine;

    // Only when isRunning: fires "Run" and, if no routine was ever kept, starts moving forward.
    void StartRunning();
    // Stops the current routine, disables the agent and sets "Idle".
    void StopEnemy();

  protected:
    EnemyBase() = default;
    void Awake() override;

  private:
    engine::Routine MoveRoutine();
};

// The level-end formation's enemy.
class LevelEndEnemy : public EnemyBase {};

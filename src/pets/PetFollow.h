#pragma once
// Moves an active pet with the crowd: it keeps to an offset in the crowd's own frame, slides sideways to
// line up with the enemy it aims at, eases in when collected, bobs its model and turns pet and model
// toward where they go or what they aim at. The smoothing factors act per frame.
//
// Scene fields: _petController, targetOffset, followSmoothness, perAxisFollowSmoothness, the idle offset
// limits, maxMovementSpeed and the four wave values.
#include <memory>

#include "platform/GameObject.h"
#include "platform/Routine.h"

class PetController;

class PetFollow : public engine::Component {
  public:
    engine::Ref<PetController> _petController;
    engine::Ref<engine::Transform> followTarget;  // the crowd's root
    engine::Vector3 targetOffset{1.5f, 2.5f, 1.0f};
    engine::Vector3 targetPosition;
    engine::Vector3 speedVector;
    float maxSpeed = 20;
    float speedLerp = 0.14f;
    float stopDistance = 2;
    float currentDistance = 0;
    float followSmoothness = 0.1f;
    bool targeting = false;
    engine::Vector3 targetDirection;
    engine::Ref<engine::Transform> forwardTarget;  // the enemy aimed at
    bool isOnEnd = false;
    bool isIdle = true;  // an uncollected pick-up
    engine::Vector3 perAxisFollowSmoothness{0.08f, 0.1f, 0.2f};
    float maxIdleOffset = 3;
    float minIdleOffset = 0.6f;
    float maxMovementSpeed = 10;
    float snapLerp = 0;
    engine::Vector3 targetOffsetFollower;
    float waveHorizontalSpeed = 0.5f, waveHorizontalAmount = 0.15f, waveVerticalSpeed = 0.8f,
          waveVerticalAmount = 0.25f;

    engine::Transform* PetObjectTransform() const;

    void UpdateTargetPosition();
    void UpdateTarget(engine::Transform& enemy);
    void ResetTarget();
    void MovePet();
    void UpdateLookPosition();
    void StartSnap();
    void CalculateDistanceToTarget();

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine SnapOnTarget();
};

#pragma once
// The road follower: runs along the road's centre line at the runner's speed and turns at the corner
// triggers; the crowd measures its distance from the road's edges against it.
//
// Scene fields: none. Needs a trigger collider to meet the corner triggers.
#include "crowd/MovementController.h"

class RoadFollow : public engine::Component {
  public:
    // The same quarter turn as the runner, without a heading of its own.
    void Rotate(MovementController::Direction dir);

  protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

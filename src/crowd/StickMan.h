#pragma once
// One crowd member. While the crowd is loose it is pulled toward the crowd centre every physics step;
// at the level end it walks to its place.
//
// The member template carries, on its root: StickMan, CharacterBody, Rigidbody and CapsuleCollider.
#include "crowd/PoolSystem.h"
#include "platform/Math.h"

namespace engine {
class Rigidbody;
}
class Spawner;
class CrowdController;

class StickMan : public PoolObject {
  public:
    // Each physics step a loose member moves this share of the way to the centre.
    static constexpr float kPull = 0.15f;

    bool isTweenFinished = false;  // reached its level-end place
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<Spawner> spawner;
    engine::Ref<CrowdController> crowdController;
    bool isDead = false;  // set when its body dies; a dead member is no longer pulled

    // Walks to `pos` over 1 s, then the bodies crouch into their level-end pose.
    void LevelEndMove(engine::Vector3 pos);

  protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
};

// `member` moved `share` (held to [0, 1]) of the way to the crowd centre on the ground. The pull works on
// the member's offset from the centre, not on world position vectors: blending those swings members
// sideways near the world origin, where every road starts, and flattens a large crowd across the road.
engine::Vector3 PullTowardCentre(engine::Vector3 member, engine::Vector3 centre, float share);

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

// Spherical interpolation of two vectors as directions with their lengths blended linearly; `t` is held
// to [0, 1].
engine::Vector3 SlerpVector(engine::Vector3 a, engine::Vector3 b, float t);

#pragma once
// Traps on the road. A drop-fall trap opens two floor doors and a spike trap raises a row of spikes; a
// floor button the crowd runs over springs either, and the runner slows while it is armed. When the crowd
// reaches the trap the doors close or the spikes withdraw and the runner takes up the level's own speed
// again; the deadly part stays on. A barrel explodes when a shot hits it with the crowd near, killing
// the enemies in its blast. Enemies that walk into a trap die.
//
// Scene fields: obstacleType, obstacleCollider (the deadly part, tagged "Obstacle"), the two doors, the
// spike holders (each one's first child is the moving spike), slowedForwardSpeed, normalForwardSpeed,
// barrelExplosionParticle, barrelCollider (the barrel's own trigger), explosionRadius. The object's own
// trigger volume meets the crowd's bodies, enemies and shots.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

class EnemyBase;
namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

enum class ObstacleType : std::int32_t { DropFall = 0, Spike = 1, Barrel = 2 };
enum class ButtonType : std::int32_t { Green = 0, Red = 1 };

class Obstacle : public engine::Component {
  public:
    ObstacleType obstacleType = ObstacleType::DropFall;
    engine::Sequence openingSequence;
    engine::Sequence closingSequence;
    engine::Ref<engine::Collider> obstacleCollider;
    bool isActivated = false;    // sprung by its button
    bool isDeactivated = false;  // reached by the crowd
    engine::Ref<engine::Transform> dropFallDoor1, dropFallDoor2;
    std::vector<engine::Ref<engine::Transform>> spikes;
    int slowedForwardSpeed = 5;
    // The runner's speed once the crowd has reached the trap: the level's own, which its corners and gate
    // rows are laid for. Never below the slowed speed.
    float normalForwardSpeed = 10;
    engine::Ref<engine::GameObject> barrelExplosionParticle;
    bool canHitEnemies = false;  // the barrel has exploded
    engine::Ref<engine::SphereCollider> barrelCollider;
    float explosionRadius = 5;

    static constexpr float kBarrelReach = 30;  // a shot sets a barrel off only with the crowd this near

    // Springs the trap once; a barrel is set off by shots only.
    void ActivateObstacle();
    void ActivateDropFall();
    void ActivateSpike();
    void DeactivateDropFall();
    void DeactivateSpike();
    void ApplyDropFallOnEnemy(EnemyBase& enemy);
    void ApplySpikeOnEnemy(EnemyBase& enemy);
    void ApplyBarrelOnEnemy(EnemyBase& enemy);

  protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Routine ActivateBarrel();
    void SetRunnerSpeed(float speed);
};

// A floor button that springs its obstacle when the crowd runs over it. Both colours behave the same.
//
// Scene fields: buttonType, obstacle, redButton, greenButton.
class ObstacleButton : public engine::Component {
  public:
    ButtonType buttonType = ButtonType::Green;
    engine::Ref<Obstacle> obstacle;
    engine::Ref<engine::GameObject> redButton, greenButton;
    engine::Tween pushTween;
    engine::Ref<engine::Transform> pressedButton;  // the shown model, taken on the first frame
    bool isPlayedOnce = false;

  protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

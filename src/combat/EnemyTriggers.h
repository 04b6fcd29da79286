#pragma once
// Volumes ahead of an enemy that wake it when the crowd centre (tagged "Player") comes into them. Each
// fires once and then deactivates its own object.
#include "platform/GameObject.h"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine
class EnemyBase;
class EnemyNinja;
class ShootingEnemy;

class EnemyTriggerBase : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;
    virtual void OnPlayerEnter() = 0;
};

// Until the crowd is in range the enemy cannot be hit.
class EnemyRange : public EnemyTriggerBase {
  public:
    engine::Ref<engine::BoxCollider> enemyCollider;

  protected:
    void Start() override;
    void OnPlayerEnter() override;
};

class EnemyRun : public EnemyTriggerBase {
  public:
    engine::Ref<EnemyBase> enemy;

  protected:
    void OnPlayerEnter() override;
};

class EnemyShoot : public EnemyTriggerBase {
  public:
    engine::Ref<ShootingEnemy> enemy;

  protected:
    void OnPlayerEnter() override;
};

class EnemyChase : public EnemyTriggerBase {
  public:
    engine::Ref<EnemyNinja> ninja;

  protected:
    void OnPlayerEnter() override;
};

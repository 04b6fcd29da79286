#pragma once
// Everything the crowd fires, and the bullets shooting enemies fire back: a pooled object that takes the
// runner's heading when fired, moves one fixed step per physics step, may spin for show, and acts on
// the first suitable thing it touches. The kinds below change the flight, the spin, the set-up at spawn
// or what a hit does.
//
// Each life returns on its own: OnSpawn restarts the return timer (`time`, 1 s) and drops whatever the
// previous life left running, so a shot taken again from its pool flies, explodes and returns like a
// new one.
//
// Scene fields: bulletSpeed (world units per physics step), flash (muzzle flash template, optional),
// time (seconds a shot flies before it returns); see each kind for its own.
#include <memory>
#include <vector>

#include "crowd/MovementController.h"
#include "crowd/PoolSystem.h"
#include "platform/Math.h"
#include "platform/Template.h"

namespace engine {
class BoxCollider;
class Collider;
class Material;
}  // namespace engine
class EnemyBase;
class CharacterBody;

class Projectile : public PoolObject {
  public:
    using Direction = MovementController::Direction;

    Projectile() { autoDestroyWithTime = true; }

    float bulletSpeed = 0.5f;
    engine::TemplateRef flash;
    Direction dir = Direction::Forward;
    // Enemy bullets come from the string-keyed pool and go back to it; crowd shots come from the named
    // "projectiles" pool, which takes back any hidden copy.
    bool returnsToPoolSystem = false;

    // Called by the shooter right after placing the shot.
    virtual void OnSpawn();
    // Takes the runner's heading and turns the shot to face it.
    void SetRotation();

  protected:
    void Start() override {}
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    virtual void MoveBullet();
    virtual void Spin() {}
    virtual void OnHitEnemy(EnemyBase& enemy);
    virtual void OnHitBody(CharacterBody& /*body*/) {}

    // The shot's end: back to its pool.
    void Hide();
    // A hit effect from the "effects" pool, where the shot is.
    void SpawnEffect(const engine::TemplateRef& effect);
    // +10 degrees a step about the world axis across the flight (the axe's and the hammer's tumble).
    void Tumble();

  private:
    engine::Routine ReturnAfterTime();
    void SpawnFlash();
};

class SpearProjectile : public Projectile {};

class AxeProjectile : public Projectile {
  protected:
    void Spin() override { Tumble(); }
};

class ShurikenProjectile : public Projectile {
  public:
    void OnSpawn() override;

  protected:
    void Spin() override;
};

class SawProjectile : public Projectile {
  public:
    void OnSpawn() override;

  protected:
    void Spin() override;
};

class SwordProjectile : public Projectile {
  public:
    void OnSpawn() override;
};

// Shots that kill what they touch outright and are gone, leaving a hit effect.
class FireballProjectile : public Projectile {
  public:
    engine::TemplateRef hit;

  protected:
    void OnHitEnemy(EnemyBase& enemy) override;
};

class GrenadeProjectile : public FireballProjectile {
  protected:
    void Spin() override;
};

class WaterballProjectile : public FireballProjectile {
  public:
    // One is chosen for each copy, once, on its first frame.
    std::vector<std::shared_ptr<engine::Material>> materials;

  protected:
    void Start() override;
};

// Kills every enemy in its path and flies on.
class LaserProjectile : public Projectile {
  protected:
    void OnHitEnemy(EnemyBase& enemy) override;
};

class ThorHammerProjectile : public Projectile {
  public:
    engine::TemplateRef hit;  // without one the hammer flies on through

  protected:
    void Spin() override { Tumble(); }
    void OnHitEnemy(EnemyBase& enemy) override;
};

// A pellet of the shotgun's fan: it flies along its own forward axis, so the fan opens.
class ShotgunProjectile : public Projectile {
  public:
    float shotgunBulletSpeed = 0.5f;

  protected:
    void MoveBullet() override;
    void OnHitEnemy(EnemyBase& enemy) override;
};

// On its first enemy the rocket blows up: for half a second its box grows to explosionSize and kills
// every enemy inside, then it is gone.
class RocketProjectile : public Projectile {
  public:
    engine::TemplateRef hit;
    engine::Vector3 explosionSize{6, 4, 6};
    bool exploded = false;

    void OnSpawn() override;

  protected:
    void Awake() override;
    void MoveBullet() override;
    void OnHitEnemy(EnemyBase& enemy) override;

  private:
    void Explode();
    engine::Routine EndExplosion();
    engine::Ref<engine::BoxCollider> box_;
    engine::Vector3 templateSize_{1, 1, 1};
};

class UpgradedRocketProjectile : public RocketProjectile {};

// Fired by shooting enemies: flies along its own back axis, passes through enemies and kills the crowd
// body it touches.
class EnemyBullet : public Projectile {
  public:
    EnemyBullet() { returnsToPoolSystem = true; }

  protected:
    void MoveBullet() override;
    void OnHitEnemy(EnemyBase& /*enemy*/) override {}
    void OnHitBody(CharacterBody& body) override;
};

#pragma once
// Enemies on the road and at its end. The crowd's shots hurt them (each hit shows its damage number
// and flashes the body), a death pays money once, plays its effects and takes the enemy off the
// level-end list. Health and money come from the remote tables, or from the upgrade manager's
// per-level lists when there is no remote record. Some run at the crowd when it comes near, some chase
// it, some shoot, the bigger ones show a health bar.
//
// Scene fields: enemyType; hitPoints (the base health when the enemy options record is absent);
// isRunning, runSpeed (forward step per physics step), navMeshSpeed; renderer (the body that flashes);
// enemyRange; agent; hitParticle, MoneyParticleSystem; damageHitText (template of the floating
// number) and damageHitTextSpawnPoint.
#include <memory>

#include "combat/EnemyType.h"
#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Navigation.h"
#include "platform/Routine.h"
#include "platform/Template.h"
#include "platform/Tween.h"

namespace engine {
class BoxCollider;
class Canvas;
class Collider;
class Image;
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace engine
class EnemyRange;

class EnemyBase : public engine::Component {
  public:
    EnemyType enemyType = EnemyType::Basic;
    float hitPoints = 1;
    float hitPointsMax = 1;
    bool isShot = false;
    float money = 0;
    bool isRunning = false;  // runs forward when its run trigger fires (set for level-end enemies)
    float navMeshSpeed = 2.0f;
    float runSpeed = 0.2f;
    engine::Ref<engine::Animator> animator;  // taken from the enemy's own object at creation
    engine::Ref<EnemyRange> enemyRange;
    engine::Ref<engine::BoxCollider> enemyCollider;  // the hit volume, taken at creation
    // The current run or chase routine; a stopped one keeps its handle, so a later StartRunning does not
    // move the enemy again.
    std::shared_ptr<engine::RoutineState> routine;
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    float timeElapsed = 0;
    float lerpTime = 0.7f;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::ParticleSystem> hitParticle;
    engine::Ref<engine::ParticleSystem> MoneyParticleSystem;
    bool isFallingFromTrap = false;  // set by traps before they kill the enemy: no pit fall
    engine::Sequence onHitSequence;
    engine::Color originalColor = engine::Color::white();
    engine::Vector3 originalScale{1, 1, 1};
    engine::TemplateRef damageHitText;
    engine::Ref<engine::Transform> damageHitTextSpawnPoint;

    // One hit of the crowd's current damage.
    virtual void TakeDamage();
    // Kills now, whatever the health. Only the first call counts: a dying enemy pays once.
    virtual void Die();
    bool isDead() const { return isDead_; }

    // Only when isRunning: fires "Run" and, if no routine was ever kept, starts moving forward.
    void StartRunning();
    // Stops the current routine, disables the agent and sets "Idle".
    void StopEnemy();

    float GetEnemyBaseHealth(EnemyType type) const;
    // Base health plus the per-level extra of `level` (levelCount - 1 at start-up); past the end of
    // the list its last element, taken as it is.
    float GetEnemyHealth(int level, EnemyType type) const;
    // Base drop plus the income upgrade's amount plus the level's extra income.
    float GetMoneyDropAmount() const;

  protected:
    EnemyBase() = default;
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    virtual void BeforeDieEvents() {}
    // The base death, for a boss's own animation event.
    void BaseDie();

    engine::Routine MoveRoutine();
    engine::Routine ChaseRoutine();

  private:
    void ShowDamageNumber(float damage);
    engine::Routine SinkAfterDeath();
    bool isDead_ = false;
};

class BasicEnemy : public EnemyBase {};

// The level-end formation's enemy.
class LevelEndEnemy : public EnemyBase {};

// Bigger enemies: a bar over the head shows what is left of their health, turned to the camera
// while the game is drawn.
class EnemiesWithHealthBar : public EnemyBase {
  public:
    engine::Ref<engine::GameObject> healthCanvas;  // world-space canvas
    engine::Ref<engine::Image> healthBarFill;      // filled image

    void TakeDamage() override;
    void BossDie() { BaseDie(); }

  protected:
    void FixedUpdate() override;
    void BeforeDieEvents() override;
};

class ArmoredEnemy : public EnemiesWithHealthBar {};
class BigEnemy : public EnemiesWithHealthBar {};
class MummyEnemy : public EnemiesWithHealthBar {};

// Fires a bullet every second from its trigger on, until its first hit.
//
// Scene fields: shootPoint; enemyBullet (template carrying an EnemyBullet).
class ShootingEnemy : public EnemiesWithHealthBar {
  public:
    engine::Ref<engine::Transform> shootPoint;
    engine::TemplateRef enemyBullet;
    std::shared_ptr<engine::RoutineState> shootRoutine;

    void StartShooting();
    void StopShooting();
    void ShootStraight();
    // The first hit ends the shooting for good.
    void TakeDamage() override;

  private:
    engine::Routine ShootRoutine();
    engine::Ref<engine::GameObject> bulletPrototype_;
};

// Runs at the crowd on the navigation mesh once its chase trigger fires.
class EnemyNinja : public EnemiesWithHealthBar {
  public:
    void StartChase();
};

// A stranger on the road who joins the crowd when a member touches it.
class CollectibleEnemy : public engine::Component {};

// Armoured enemies wear a colour of their own.
//
// Scene fields: setColor, renderer (two renderers), newColor.
class EnemyArmorMaterial : public engine::Component {
  public:
    bool setColor = false;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> renderer;
    engine::Color newColor = engine::Color::white();

  protected:
    void Start() override;
};

#pragma once
// One crowd member's body, as the roster drives it: life, the shooting
// routine's handle and start, the animator state by shooting mode, and the
// choice of the model shown for an age.
//
// Scene fields:
//   anim             Ref<engine::Animator>, the animator of the shown model
//   bodyTypes        the prepared body models, normally one per age; each
//                    carries a Character whose characterSO names its age
//   renderer         Ref<engine::SkinnedMeshRenderer>, the shared stick-man
//                    mesh, hidden while a mesh body is shown
//   levelUpParticle  Ref<engine::ParticleSystem>, played on every body change
//   dieParticle      Ref<engine::ParticleSystem>, played on death
#include <memory>
#include <vector>

#include "evolution/YearManager.h"
#include "platform/Engine.h"
#include "platform/Routine.h"

namespace engine {
class Animator;
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace engine
class WeaponSO;

class CharacterBody : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> bodyTypes;
    // The model shown now; none at first.
    engine::Ref<engine::GameObject> activeType;
    float waitTime = 1;
    float animationSpeed = 1.2f;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    YearManager::ShootingType shootingMode = YearManager::ShootingType::Throw;
    std::shared_ptr<engine::RoutineState> shootingRoutine;
    engine::Ref<engine::ParticleSystem> levelUpParticle;
    bool isDead = false;
    engine::Ref<engine::ParticleSystem> dieParticle;
    // The weapon held now; none until one is chosen.
    std::shared_ptr<WeaponSO> currentWeapon;

    // Shows the first model of `age` in bodyTypes (a model without a Character
    // ends the search with nothing shown), plays the level-up particles and
    // refreshes the animator.
    void ChangeBody(YearManager::Age age);

    // Starts the shooting routine when the body is alive and active; a second
    // start does not stop the first.
    void StartShooting();
    float GetAnimationSpeed();
    void SetAnim();
    // Death: the member stops colliding and shooting, turns grey, leaves the
    // crowd (which then checks its head count) and is hidden 2 s (real time)
    // later.
    void PlayerDie();

  protected:
    // Joins the roster (which drops entries of bodies that are gone).
    void Awake() override;
    // Shows the crowd's age, joins the shooting when the crowd already shoots,
    // and refreshes every body's animator.
    void Start() override;

  private:
    engine::Routine ShootingRoutine();
    engine::Routine HideAfterDeath();
};

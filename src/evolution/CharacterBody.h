#pragma once
// One crowd member's body: the model of the crowd's age (or its equipped skin), the weapon in its hand,
// the shots it fires on a timer that follows the weapon, the fire-rate upgrade and the fire-rate gate,
// and its death when it touches an enemy, a trap or a bullet, or falls too far behind the crowd.
//
// Scene fields:
//   bodyTypes          the prepared body models, normally one per age; each carries a Character
//   skins              the prepared skin models; each carries a Skin
//                      (both left empty with a shared set: the set's are the body's)
//   models             Ref<BodyModels>, the crowd's shared set the models above and the weapon slots
//                      belong to: the body shows a copy of a model or slot taken from it and hands the
//                      copy back when it shows another. None: the models and slots are the body's own
//                      children and are shown themselves.
//   anim               Ref<engine::Animator>, the animator of the shown model
//   renderer           Ref<engine::SkinnedMeshRenderer>, the shared stick-man mesh, hidden while a mesh
//                      body or skin is shown
//   levelUpParticle    Ref<engine::ParticleSystem>, played on every body change
//   dieParticle        Ref<engine::ParticleSystem>, played on death; made from dieParticleTemplate as a
//                      child of the body at its first death when it has none
//   shootPoint         Ref<engine::Transform>, where arrows and shotgun pellets start
//   weaponSlotsParent  Ref<engine::GameObject>, parent of the weapon slots (at most one per type); with
//                      a shared set, of the copy of the slot held
#include <map>
#include <memory>
#include <vector>

#include "combat/WeaponType.h"
#include "evolution/BodyModels.h"
#include "evolution/Character.h"
#include "evolution/YearManager.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Template.h"
#include "platform/Tween.h"

namespace engine {
class Animator;
class Collider;
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace engine
class CharacterSO;
class Projectile;
class SkinSO;
class WeaponSlot;
class WeaponSO;

class CharacterBody : public engine::Component {
  public:
    // The shortest shot interval. Rewarded and wheel upgrades can take the fire-rate level past what
    // the weapons were tuned for; without a floor an interval at or below zero would fire every frame
    // and flood the shot pool.
    static constexpr float kShortestWaitTime = 0.1f;
    // A body this far from the road follower, short of the level end, has fallen behind and dies.
    static constexpr float kFallBehindDistance = 20.0f;

    std::vector<engine::Ref<engine::GameObject>> bodyTypes;
    std::vector<engine::Ref<engine::GameObject>> skins;
    engine::Ref<BodyModels> models;
    // The body or skin model shown now (with `models`, this body's copy of it); none at first.
    engine::Ref<engine::GameObject> activeType;
    float waitTime = 1;
    float animationSpeed = 1.2f;
    float randomizationPercentage = 0;
    bool isRandomized = false;
    engine::Ref<YearManager> yearManager;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    YearManager::ShootingType shootingMode = YearManager::ShootingType::Throw;
    std::shared_ptr<engine::RoutineState> shootingRoutine;
    engine::Ref<engine::ParticleSystem> levelUpParticle;
    bool isDead = false;
    engine::Ref<engine::ParticleSystem> dieParticle;
    engine::TemplateRef dieParticleTemplate;
    float rateUpgradeLevel = 0;
    engine::Ref<engine::Transform> shootPoint;
    engine::Ref<engine::GameObject> weaponSlotsParent;
    // The weapon held now; none until one is chosen.
    std::shared_ptr<WeaponSO> currentWeapon;
    // The slots found under weaponSlotsParent; empty with a shared set, whose weaponSlots are the
    // prepared slots (the body holds a copy of the one of its weapon).
    std::map<WeaponType, engine::Ref<WeaponSlot>> weaponSlots;

    // Shows the first model of `age` (or its character's equipped skin), bumps, re-chooses the weapon
    // and refreshes the animator. A model without a Character ends the search with nothing shown.
    void ChangeBody(YearManager::Age age);
    void ChangeSkin(const std::shared_ptr<SkinSO>& skinSO);
    // Shows the weapon's slot and takes its shooting type; a weapon without a slot is logged and
    // refused, and the weapon held stays.
    void ChangeWeapon(const std::shared_ptr<WeaponSO>& weaponSO);

    // Starts the shooting routine when the body is alive and active; a second start does not stop the
    // first. The first shot comes one interval after the start.
    void StartShooting();
    void ShootStraight();
    void ShootArrow();
    void ShootShotgun();

    float GetWaitTime();
    // The wait before the next shot: the interval, shortened at random when firing is randomised, or
    // the level end's own wait once the crowd is there.
    float NextWait();
    float GetAnimationSpeed();
    void SetAnim();
    // Death: the member stops colliding and shooting, turns grey, leaves the crowd (which then checks
    // its head count) and is hidden 2 s (real time) later. A body dies once.
    void PlayerDie();

    Character* GetCharacterFromCurrentBody() const;
    std::shared_ptr<CharacterSO> GetCharacterSOFromCurrentBody() const;
    Character* GetCharacterByCharacterType(Character::CharacterType type) const;
    // The weapon held, or the character's default one while none is chosen.
    std::shared_ptr<WeaponSO> GetCurrentWeapon() const;

  protected:
    // Finds the weapon slots, reads the year manager and the fire-rate level, joins the roster and
    // turns with the runner.
    void Awake() override;
    // Shows the crowd's age, joins the shooting when the crowd already shoots, and refreshes every
    // body's animator.
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    // Shows `model` (an entry of bodyTypes or skins) and makes it activeType: with a shared set, the
    // copy already held when it is of the same model, else a copy taken from the set in place of the
    // one held. Returns what is shown.
    engine::GameObject& Show(engine::GameObject& model);
    // bodyTypes and skins, or the shared set's when the body lists none of its own.
    const std::vector<engine::Ref<engine::GameObject>>& BodyTypes() const;
    const std::vector<engine::Ref<engine::GameObject>>& Skins() const;
    // Whether the weapon slots are the shared set's.
    bool SharedSlots() const;
    // The slots by type: the shared set's, or the body's own.
    const std::map<WeaponType, engine::Ref<WeaponSlot>>& Slots() const;
    // The slot the held weapon's straight shots leave from: the copy held, or the body's own slot.
    const WeaponSlot* SlotOf(WeaponType type) const;
    std::shared_ptr<WeaponSO> PickUpWeapon();
    void Bump();
    // A shot of the held weapon from the "projectiles" pool, at `from` with no rotation; null when
    // there is no weapon or template.
    Projectile* TakeShot(const engine::Transform* from);
    void RaiseFire();
    engine::Routine ShootingRoutine();
    engine::Routine HideAfterDeath();

    // The entry of bodyTypes or skins that activeType shows.
    engine::Ref<engine::GameObject> shownModel_;
    // With a shared set: the copy of the slot held, if any.
    engine::Ref<WeaponSlot> heldSlot_;
    // The running half of the last Bump, stopped before its model copy is handed back.
    engine::TweenHandle bump_;
};

// On a throwing model: its throw animation's release fires the body's straight shot.
//
// Scene fields: CharacterBody (the body it fires for).
class ThrowFromParent : public engine::Component {
  public:
    engine::Ref<::CharacterBody> CharacterBody;

    void Throw();
};

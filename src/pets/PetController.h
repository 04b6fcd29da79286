#pragma once
// A pet's brain: which of its models is shown, being collected as a level pick-up, and the attack
// cycle (every attackPeriod seconds it charges, picks the nearest enemy ahead, aims, lasers it and spins).
// Movement is PetFollow's, the laser PetFire's.
//
// Scene fields: pets (a holder per model), petType, isRedirectingToShop, adoptMeText, collectableSparkle,
// collectableScript, _petFollow, _petFire, collectDuration and the attack timings. The pet object's own
// sphere collider is its trigger: the crowd collects a pick-up through it and enemies enter its range.
#include <memory>
#include <vector>

#include "pets/PetType.h"
#include "platform/AppStatic.h"
#include "platform/Delegate.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Template.h"

namespace Tarnwick::Collectable {
class Collectable;
}
class PetFollow;
class PetFire;
namespace engine {
class Animator;
class Collider;
class LineRenderer;
}  // namespace engine

// One pet model under a pet object.
class PetReferenceHolder : public engine::Component {
  public:
    PetType petType = PetType::Normal;
    // The model; its parent is the model's root that is switched on and off.
    engine::Ref<engine::Transform> petObjectTransform;
    engine::TemplateRef petFireParticle;
    engine::Ref<engine::Transform> fireSource;
    engine::Ref<engine::LineRenderer> laserLine, laserOutLine;
    engine::Ref<engine::Animator> petAnimator;
};

class PetController final : public engine::Component {
  public:
    std::vector<engine::Ref<PetReferenceHolder>> pets;
    PetType petType = PetType::Normal;
    bool isRedirectingToShop = false;
    engine::Ref<engine::Transform> petObjectTransform;  // the shown model
    engine::Ref<engine::Collider> attackRangeCollider;
    engine::Ref<engine::GameObject> adoptMeText;
    engine::Ref<engine::LineRenderer> line;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> collectableSparkle;
    engine::Ref<Tarnwick::Collectable::Collectable> collectableScript;
    engine::Delegate<void()> OnPetAttackCharge, OnPetAttackStart, OnPetAttackEnd;
    // Raised when any pet pick-up is collected.
    static inline engine::AppStatic<engine::Delegate<void()>> OnPetCollected;
    bool isPetActive = false;  // flies with the crowd
    engine::Ref<PetFollow> _petFollow;
    engine::Ref<PetFire> _petFire;
    float attackRadius = 10;
    float attackForwardStart = 2;  // how far ahead (the pet's local z) an enemy must be
    float collectDuration = 0.6f;
    float attackPeriod = 4;
    float aimDuration = 1;
    float attackDuration = 0.5f;
    std::vector<engine::Ref<engine::Transform>> enemiesInRange;
    engine::Ref<engine::Transform> currentTargetEnemy;
    bool attackCharged = false;
    bool attacking = false;
    bool rotating = false;  // holds the follow's turning; nothing sets it
    bool isAttackOn = false;
    float rotateEmoteDuration = 0.5f;
    float rotateEmoteScale = 1.2f;
    bool isPlayerOwnThis = false;  // the player's own pet, not a level pick-up
    std::shared_ptr<engine::RoutineState> attackRoutine;
    // Raised by the shop: a pet bought, and pets unequipped.
    static inline engine::AppStatic<engine::Delegate<void(PetType)>> onPetBuy;
    static inline engine::AppStatic<engine::Delegate<void()>> onPetsDisable;

    // Shows the first holder of `type` and hides every other model.
    void TurnPetByType(PetType type);
    void OnPetTypeChanged();
    void DeactivatePets();
    void ActivatePet(bool isActive);
    void ChangeToFlyAnim();
    void Attack();
    void EndAttack();
    void RotateEmote();
    bool ReadyToAttack() const { return static_cast<bool>(currentTargetEnemy); }
    // The first candidate that still stands, is still alive and is still ahead; others are dropped.
    bool FindClosestEnemy(engine::Ref<engine::Transform>& target);
    void ScanEnemies();
    bool IsEnemyAhead(const engine::Transform& t) const;
    void OrderEnemiesByDistance();
    void OnLevelEnd();
    void CheckSavedPetsForDestroy(PetType type);
    // Stops the attack cycle, shrinks the pet over 0.6 s and destroys it 0.62 s (real time) later.
    void Despawn();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

  private:
    engine::Routine AttackRoutine();
    engine::Routine DestroyAfter(float realSeconds);
    engine::Routine AfterRealSeconds(float seconds, std::function<void()> fn);
    void OnAnyPetCollected();
    bool collecting_ = false;  // this pet raised the collection now being heard
    bool subscribed_ = false;
    bool levelEndSubscribed_ = false;
    bool despawning_ = false;
};

/*
 * Turns a level pick-up into a crowd companion and runs its attacks. A player entering the trigger
 * raises a shared event that makes pets already in flight despawn; ActivatePet then starts the
 * follow and the attack coroutine. That coroutine sets the pace through attackCharged and
 * attacking, while Update picks currentTargetEnemy anew each frame of a charge and hands it to
 * PetFollow. ScanEnemies fills enemiesInRange and FindClosestEnemy uses it up from the front.
 * TurnPetByType gives PetFire its renderers, so a model has to be chosen before a shot.
 */
#include "pets/PetController.h"

#include <algorithm>

#include "ads/Tracker.h"
#include "combat/Collectable.h"
#include "combat/EnemyBase.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "meta/ObjectShowOnUI.h"
#include "pets/PetFire.h"
#include "pets/PetFollow.h"
#include "pets/PetTargets.h"
#include "platform/Animation.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/RenderLine.h"
#include "platform/Tween.h"
#include "save/SaveManager.h"

namespace {
engine::Transform* ModelRoot(const PetReferenceHolder& holder) {
    return holder.petObjectTransform ? holder.petObjectTransform->parent() : nullptr;
}

template <typename D>
void Raise(D& callback) {
    if (callback.HasListeners()) callback.Invoke();
}
}  // namespace

void PetController::Awake() {
    onPetBuy->Add(this, [this](PetType type) { CheckSavedPetsForDestroy(type); });
    onPetsDisable->Add(this, [this] { DeactivatePets(); });
    OnPetCollected->Add(this, [this] { OnAnyPetCollected(); });
    subscribed_ = true;
}

// The static delegates outlive this component and their lambdas capture this, so leaving them
// registered would call into a destroyed pet. The flags limit removal to what was added.
void PetController::OnDestroy() {
    if (subscribed_) {
        onPetBuy->RemoveAll(this);
        onPetsDisable->RemoveAll(this);
        OnPetCollected->RemoveAll(this);
    }
    if (levelEndSubscribed_)
        if (CrowdController::HasInstance()) CrowdController::I().OnLevelEnd.RemoveAll(this);
}

void PetController::Start() {
    TurnPetByType(petType);
    if (isPetActive)
        if (engine::GameObject* label = adoptMeText.get()) label->SetActive(false);
    // Missing pet options count as pets switched on. With pets on and the type claimed, a pick-up
    // is destroyed but the player's own pet stays; with pets off both go.
    const auto& options = RemoteConfigData::I().petOptions;
    const bool petsOn = !options || options->isEnabled;
    const bool marked = Save::SaveManager::I().LoadPetClaimed(petType);
    // A pick-up of a type the player has in use is not offered again.
    if (!(petsOn && (!marked || isPlayerOwnThis))) engine::Destroy(gameObject());
}

void PetController::DeactivatePets() {
    for (const auto& h : pets)
        if (h)
            if (engine::Transform* root = ModelRoot(*h)) root->gameObject().SetActive(false);
}

void PetController::TurnPetByType(PetType type) {
    PetReferenceHolder* chosen = nullptr;
    for (const auto& h : pets)
        if (h && h->petType == type) {
            chosen = h.get();
            break;
        }
    // Hiding comes before the check, so an unknown type leaves nothing shown, while line, anim and
    // petObjectTransform keep their earlier values.
    DeactivatePets();
    if (!chosen) {
        // Every pet object must carry a holder for each type it can show.
        engine::Debug::LogError(fmt::format("Pet '{}' has no model for pet type {}", name(), static_cast<int>(type)));
        return;
    }
    if (engine::Transform* root = ModelRoot(*chosen)) root->gameObject().SetActive(true);
    line = chosen->laserLine;
    petObjectTransform = chosen->petObjectTransform;
    anim = chosen->petAnimator;
    if (PetFire* fire = _petFire.get()) {
        fire->fireParticle = chosen->petFireParticle;
        fire->laserLine = chosen->laserLine;
        fire->laserOutline = chosen->laserOutLine;
        fire->fireSource = chosen->fireSource;
        // Reads the colours from the renderers just assigned, so it has to come after them.
        fire->GetLaserColors();
    }
}

void PetController::OnPetTypeChanged() { TurnPetByType(petType); }

// The bought type is ignored: a pick-up asks the save about its own type.
void PetController::CheckSavedPetsForDestroy(PetType) {
    if (!isPlayerOwnThis && Save::SaveManager::I().LoadPetClaimed(petType)) engine::Destroy(gameObject());
}

// Each subscribed pet hides its models here, the collecting one included; ActivatePet shows that
// one's model again afterwards.
void PetController::OnAnyPetCollected() {
    DeactivatePets();
    // A pet already flying with the crowd gives way to the one just collected, instead of lasering on
    // unseen beside it.
    if (isPetActive && !collecting_) Despawn();
}

void PetController::OnTriggerEnter(engine::Collider& other) {
    if (isPetActive) {
        // Only a charged pet takes in new enemies. They join at the back unsorted, so they are
        // picked after those the last scan ordered.
        if (attackCharged && other.CompareTag("Enemy") && IsEnemyAhead(other.transform())) {
            enemiesInRange.emplace_back(&other.transform());
            FindClosestEnemy(currentTargetEnemy);
        }
        return;
    }
    if (!other.CompareTag("Player")) return;
    // OnAnyPetCollected checks this flag, which exempts the collector from despawning. The event
    // comes before ActivatePet because its handler hides this pet's models too.
    collecting_ = true;
    Raise(OnPetCollected.get());
    collecting_ = false;
    // The crowd hears it too, so the player's own pet goes and this one takes its place.
    if (Spawner::HasInstance()) Spawner::I().OnPetCollected(gameObject());
    ActivatePet(true);
    ObjectShowOnUI::I().SetCollectedPetData(petType, isRedirectingToShop);
    Tracker::I().Track("Pet_Collected_On_Level");
    if (engine::GameObject* label = adoptMeText.get()) label->SetActive(false);
}

void PetController::ActivatePet(bool isActive) {
    TurnPetByType(petType);
    if (Tarnwick::Collectable::Collectable* idle = collectableScript.get()) {
        idle->StopAnim();
        idle->SetEnabled(false);
    }
    if (!levelEndSubscribed_) {
        CrowdController::I().OnLevelEnd.Add(this, [this] { OnLevelEnd(); });
        levelEndSubscribed_ = true;
    }
    if (PetFollow* follow = _petFollow.get()) {
        follow->followTarget = &Spawner::I().transform();
        follow->isIdle = false;
    }
    if (engine::LineRenderer* l = line.get()) l->SetEnabled(false);
    attackRangeCollider = GetComponent<engine::Collider>();
    // The sphere that served for the pick-up becomes the attack range from here on.
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(attackRangeCollider.get())) sphere->radius = attackRadius;
    // Has to be set before AttackRoutine starts, which quits when it reads false.
    isPetActive = isActive;
    if (PetFollow* follow = _petFollow.get()) follow->StartSnap();
    ChangeToFlyAnim();
    attackRoutine = StartCoroutine(AttackRoutine());
}

void PetController::ChangeToFlyAnim() {
    if (engine::Animator* a = anim.get()) a->SetTrigger("Hello");
    if (engine::GameObject* sparkle = collectableSparkle.get()) {
        engine::Tween::Scale(sparkle->transform(), engine::Vector3{0.2f, 0.2f, 0.2f}, collectDuration);
        const engine::Ref<engine::GameObject> ref(sparkle);
        StartCoroutine(AfterRealSeconds(collectDuration, [ref] {
            if (ref) ref->SetActive(false);
        }));
    }
}

engine::Routine PetController::AttackRoutine() {
    // A second start while a cycle is running ends here, so two cycles never overlap.
    if (isAttackOn) co_return;
    isAttackOn = true;
    for (;;) {
        if (!isPetActive) {
            isAttackOn = false;
            co_return;
        }
        // Aiming and firing come off the wait so that a cycle lasts attackPeriod: 4 - 1 - 0.5
        // gives 2.5 s, then 1 s of aim and 0.5 s of fire. Waiting for a target makes it longer.
        co_await engine::WaitForSeconds{attackPeriod - aimDuration - attackDuration};
        attackCharged = true;
        ScanEnemies();
        Raise(OnPetAttackCharge);
        // Update may clear the target during the aim; the pet then waits for another and aims for
        // the full time again.
        for (;;) {
            co_await engine::WaitUntil{[this] { return ReadyToAttack(); }};
            co_await engine::WaitForSeconds{aimDuration};
            if (currentTargetEnemy) break;
        }
        // Stops Update from picking again, which keeps the target fixed for the shot.
        attackCharged = false;
        Attack();
        co_await engine::WaitForSeconds{attackDuration};
        EndAttack();
        if (PetFollow* follow = _petFollow.get()) follow->ResetTarget();
    }
}

void PetController::Update() {
    if (isPetActive)
        if (PetFollow* follow = _petFollow.get()) follow->UpdateTargetPosition();
    if (attackCharged) {
        const bool found = FindClosestEnemy(currentTargetEnemy);
        if (PetFollow* follow = _petFollow.get()) {
            if (found)
                follow->UpdateTarget(*currentTargetEnemy);
            else
                follow->ResetTarget();
        }
    } else if (attacking && !currentTargetEnemy) {
        // The target vanished mid-shot; clearing the flag early lets PetFollow return to its idle
        // side limits.
        attacking = false;
    }
}

void PetController::ScanEnemies() {
    enemiesInRange.clear();
    PetFollow* follow = _petFollow.get();
    // The search circles the follow target when there is one, but being ahead is still measured
    // from the pet.
    const engine::Vector3 centre =
        follow && follow->followTarget ? follow->followTarget->position() : transform().position();
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, attackRadius))
        if (c->CompareTag("Enemy") && IsEnemyAhead(c->transform())) enemiesInRange.emplace_back(&c->transform());
    if (!enemiesInRange.empty()) OrderEnemiesByDistance();
}

// With a start of 2, an enemy at local z 3 counts, while one at 1.5, or behind at -4, does not.
bool PetController::IsEnemyAhead(const engine::Transform& t) const {
    return transform().InverseTransformPoint(t.position()).z > attackForwardStart;
}

void PetController::OrderEnemiesByDistance() {
    const engine::Transform& self = transform();
    // Enemies that are gone get distance 0 and sort to the front, where FindClosestEnemy drops
    // them first.
    auto distance = [&self](const engine::Ref<engine::Transform>& t) {
        return t ? self.InverseTransformPoint(t->position()).magnitude() : 0.0f;
    };
    std::stable_sort(enemiesInRange.begin(), enemiesInRange.end(),
                     [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

// Nothing is measured here: the list order decides. Dropped entries return only through a new scan
// or trigger entry, and an empty result clears the target, so ReadyToAttack turns false.
bool PetController::FindClosestEnemy(engine::Ref<engine::Transform>& target) {
    while (!enemiesInRange.empty()) {
        engine::Transform* first = enemiesInRange.front().get();
        if (first && IsEnemyAhead(*first)) {
            // A dying enemy stands a while longer as it sinks; it is no target.
            const EnemyBase* enemy = first->gameObject().GetComponent<EnemyBase>();
            if (!enemy || pets::IsAlive(*enemy)) {
                target = first;
                return true;
            }
        }
        enemiesInRange.erase(enemiesInRange.begin());
    }
    target.reset();
    return false;
}

void PetController::Attack() {
    attacking = true;
    if (PetFire* fire = _petFire.get())
        if (engine::Transform* target = currentTargetEnemy.get()) {
            fire->fireDuration = attackDuration;
            fire->fireTarget = target;
            fire->laserRoutine = fire->StartCoroutine(fire->FireLaser());
        }
    Raise(OnPetAttackStart);
}

void PetController::EndAttack() {
    attacking = false;
    Raise(OnPetAttackEnd);
    RotateEmote();
}

void PetController::RotateEmote() {
    if (!petObjectTransform || petObjectTransform->childCount() == 0) return;
    // The child is animated because PetFollow rewrites the position and rotation of
    // petObjectTransform itself.
    engine::Transform& model = petObjectTransform->GetChild(0);
    // The end angle equals the start angle, so a shortest-path turn would not move; FastBeyond360
    // makes the full circle.
    engine::Tween::LocalRotate(model, model.localEulerAngles() + engine::Vector3{0, 360, 0}, rotateEmoteDuration,
                               engine::RotateMode::FastBeyond360);
    engine::Tween::Scale(model, model.localScale * rotateEmoteScale, rotateEmoteDuration * 0.5f);
    const engine::Ref<engine::Transform> ref(&model);
    const float scale = rotateEmoteScale, half = rotateEmoteDuration * 0.5f;
    // Dividing by the same factor restores the size: 1 grows to 1.2 in the first 0.25 s and
    // returns in the second. Factor and time are copied so that later field changes cannot
    // unbalance it.
    StartCoroutine(AfterRealSeconds(half, [ref, scale, half] {
        if (ref) engine::Tween::Scale(*ref, ref->localScale / scale, half);
    }));
}

void PetController::OnLevelEnd() {
    if (PetFollow* follow = _petFollow.get()) follow->isOnEnd = true;
}

void PetController::Despawn() {
    if (despawning_) return;
    despawning_ = true;
    if (attackRoutine) StopCoroutine(attackRoutine);
    // The stopped routine can no longer clear this flag itself.
    isAttackOn = false;
    engine::Transform& t = transform();
    engine::Tween::Scale(t, t.localScale * 0.1f, 0.6f);
    StartCoroutine(DestroyAfter(0.62f));
}

engine::Routine PetController::DestroyAfter(float realSeconds) {
    co_await engine::WaitForSecondsRealtime{realSeconds};
    engine::Destroy(gameObject());
}

// Takes the callback by value so that the suspended coroutine owns it; a reference to the caller's
// temporary would dangle.
engine::Routine PetController::AfterRealSeconds(float seconds, std::function<void()> fn) {
    co_await engine::WaitForSecondsRealtime{seconds};
    fn();
}

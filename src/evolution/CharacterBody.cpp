#include "evolution/CharacterBody.h"

#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "crowd/StickMan.h"
#include "evolution/BodyManager.h"
#include "evolution/Character.h"
#include "evolution/CharacterSO.h"
#include "framework/GameControl.h"
#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Tween.h"

void CharacterBody::Awake() { BodyManager::I().AddToBodies(*this); }

void CharacterBody::Start() {
    YearManager& years = YearManager::I();
    ChangeBody(years.currentAge);
    if (BodyManager::I().isShooting) StartShooting();
    years.SetAnims();
}

void CharacterBody::ChangeBody(YearManager::Age age) {
    if (engine::GameObject* shown = activeType.get()) shown->SetActive(false);
    for (const auto& entry : bodyTypes) {
        engine::GameObject* model = entry.get();
        if (!model) continue;
        const Character* character = model->GetComponent<Character>();
        if (!character) break;  // accepted with nothing shown
        const CharacterSO* so = character->characterSO.get();
        if (!so || so->age != age) continue;
        if (so->isMeshBody) {
            // A complete mesh with its own animator replaces the shared one.
            if (engine::Animator* a = anim.get()) a->SetEnabled(false);
            if (engine::SkinnedMeshRenderer* r = renderer.get()) r->SetEnabled(false);
            model->SetActive(true);
            activeType = model;
            anim = model->GetComponent<engine::Animator>();
        } else {
            if (engine::SkinnedMeshRenderer* r = renderer.get()) r->SetEnabled(true);
            anim = GetComponent<engine::Animator>();
            model->SetActive(true);
            activeType = model;
        }
        if (engine::Animator* a = anim.get()) a->SetEnabled(true);
        break;
    }
    if (engine::ParticleSystem* p = levelUpParticle.get()) p->Play();
    SetAnim();
}

void CharacterBody::StartShooting() {
    if (isDead || !gameObject().activeInHierarchy()) return;
    shootingRoutine = StartCoroutine(ShootingRoutine());
}

engine::Routine CharacterBody::ShootingRoutine() {
    // The first pass fires nothing: the first shot comes one interval after the
    // start. The shots by shooting mode join here with the weapons.
    for (;;) co_await engine::WaitForSeconds{waitTime};
}

float CharacterBody::GetAnimationSpeed() {
    // Without a held weapon the base speed holds; the weapon's own speed joins
    // with the weapons.
    float speed = 1.2f;
    const CrowdController& crowd = CrowdController::I();
    if (crowd.isFireRateBoosted) speed *= crowd.currentFireRateBoostAmount;
    animationSpeed = speed;
    return speed;
}

void CharacterBody::SetAnim() {
    engine::Animator* a = anim.get();
    if (!a) return;
    using ST = YearManager::ShootingType;
    switch (shootingMode) {
        case ST::Throw:
            a->SetBool("Shoot", false);
            a->SetBool("Throw", true);
            a->SetFloat("ThrowSpeed", GameControl::I().isLevelStarted ? GetAnimationSpeed() : 0.0f);
            break;
        case ST::Arrow:
        case ST::Shoot:
        case ST::Shotgun:
            a->SetBool("Throw", false);
            a->SetBool("Shoot", true);
            break;
        case ST::LevelEnd:
            a->SetTrigger("LevelEnd");
            break;
        case ST::Magic:
        case ST::Idle:
            break;
    }
}

void CharacterBody::PlayerDie() {
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(false);
    if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* man = GetComponent<StickMan>()) man->isDead = true;
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->velocity = engine::Vector3::zero();
    if (shootingRoutine) StopCoroutine(shootingRoutine);

    if (engine::ParticleSystem* p = dieParticle.get()) p->Play();
    if (engine::Animator* a = anim.get()) a->SetBool("Dead", true);
    if (engine::SkinnedMeshRenderer* r = renderer.get()) {
        engine::Ref<engine::SkinnedMeshRenderer> ref(r);
        engine::Tween::ToColor(
            r, [ref] { return ref->material().color; }, [ref](engine::Color c) { ref->material().color = c; },
            engine::Color::grey(), 0.3f);
    }

    Spawner::I().DestroyOnTouch(gameObject());
    std::erase_if(BodyManager::I().bodies,
                  [this](const engine::Ref<CharacterBody>& b) { return !b || b.get() == this; });
    CrowdController::I().CheckTotalCount();
    isDead = true;
    StartCoroutine(HideAfterDeath());
}

engine::Routine CharacterBody::HideAfterDeath() {
    co_await engine::WaitForSecondsRealtime{2.0f};
    gameObject().SetActive(false);
}

/*
 * Carries enemies from set-up through hits and movement to death, with variants that add a health
 * bar, shooting, a chase and armour colours. Start sets the hit points from the remote
 * configuration; TakeDamage lowers them and leads to BaseDie, which pays the money and sinks the
 * body. Movement is held in one routine: a straight run first, swapped for a navigation chase at
 * the finish trigger. The dead flag is shared by these paths and keeps a dying enemy from being
 * hit, paid for or set chasing again.
 */
#include "combat/EnemyBase.h"

#include <fmt/format.h>

#include <algorithm>

#include "combat/EnemyTriggers.h"
#include "combat/LevelEndEnemyManager.h"
#include "combat/Projectile.h"
#include "combat/WeaponSO.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "evolution/CharacterBody.h"
#include "framework/LevelManager.h"
#include "framework/UIManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "presentation/SoundManager.h"

namespace {

constexpr engine::Color kMidGrey{0.5f, 0.5f, 0.5f, 1};

// Leaves the transform as it is when there is no main camera.
void FaceMainCamera(engine::Transform& t) {
    if (engine::Camera* cam = engine::Camera::main()) t.LookAt(cam->transform().position());
}

}  // namespace

// The navigation agent stays off until a chase begins, so it doesn't compete with the straight run
// for the transform. The colour is read here, before a hit can tint the material, because the hit
// flash returns to it.
void EnemyBase::Awake() {
    if (agent) {
        agent->speed = navMeshSpeed;
        agent->SetEnabled(false);
    }
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!enemyCollider) enemyCollider = GetComponent<engine::BoxCollider>();
    if (engine::SkinnedMeshRenderer* r = renderer.get()) originalColor = r->material().color;
    originalScale = transform().localScale;
}

void EnemyBase::Start() {
    money = GetMoneyDropAmount();
    // Levels count from 1 and the health list from 0, so level 1 asks for entry 0.
    hitPoints = hitPointsMax = GetEnemyHealth(LevelManager::levelCount.get() - 1, enemyType);
}

float EnemyBase::GetEnemyBaseHealth(EnemyType type) const {
    const auto& options = RemoteConfigData::I().enemyOptions;
    // Without remote options the hit points set on the object stand; Start asks before it
    // overwrites them.
    if (!options) return hitPoints;
    switch (type) {
        case EnemyType::BasicArmored:
            return options->basicArmoredEnemyBaseHealth;
        case EnemyType::Big:
            return options->bigEnemyBaseHealth;
        case EnemyType::Rare:
            return options->rareEnemyBaseHealth;
        case EnemyType::Basic:
        default:
            return options->basicEnemyBaseHealth;
    }
}

float EnemyBase::GetEnemyHealth(int level, EnemyType type) const {
    const float base = GetEnemyBaseHealth(enemyType);
    const auto& lists = RemoteConfigData::I().enemyHealthLevelLists;
    const auto found = lists.find(type);
    // A level without extra health (no list, or an empty one) plays at the base health rather than
    // reading past the list.
    if (found == lists.end() || found->second.empty()) return base;
    const std::vector<float>& extra = found->second;
    const int n = LevelManager::levelCount.get();
    // With extras of 0, 10 and 25, level 2 adds 10, and level 3 and later add 25: past the end of
    // the list the last entry goes on applying.
    if (n >= static_cast<int>(extra.size())) return base + extra.back();
    const std::size_t index = static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(extra.size()) - 1));
    return base + std::max(extra[index], 0.0f);
}

float EnemyBase::GetMoneyDropAmount() const {
    UpgradeManager& upgrades = UpgradeManager::I();
    const float upgrade = upgrades.GetRemoteIncomeUpgradeAmount(*this);
    const float extra = upgrades.GetRemoteExtraIncomePerLevel(enemyType);
    const auto& drops = RemoteConfigData::I().enemyMoneyDropConfig;
    // Without a drop table the base amount is 2, whatever the enemy's type.
    if (!drops) return upgrade + 2 + extra;
    float base = drops->basic;
    switch (enemyType) {
        case EnemyType::BasicArmored:
            base = drops->basicArmored;
            break;
        case EnemyType::Big:
            base = drops->big;
            break;
        case EnemyType::Rare:
            base = drops->rare;
            break;
        case EnemyType::Basic:
            break;
    }
    return base + upgrade + extra;
}

void EnemyBase::TakeDamage() {
    if (isDead_) return;
    // A flash still running from the last hit is stopped first, or two sequences would write the
    // same colour. The new one ends on originalColor, so being cut off halfway leaves no grey
    // behind.
    if (onHitSequence.IsActive()) onHitSequence.Kill();
    const float d = Spawner::I().GetPlayerDamage();
    hitPoints -= d;
    ShowDamageNumber(d);

    BodyManager& roster = BodyManager::I();
    if (!roster.bodies.empty()) {
        // The first body's weapon, or its character's default while it has chosen none yet.
        const CharacterBody* first = roster.bodies.front().get();
        const auto weapon = first ? first->GetCurrentWeapon() : nullptr;
        auto& hitSound = SoundManager::onHit.get();
        if (weapon && hitSound.HasListeners()) hitSound.Invoke(weapon->soundType);
    }

    // A killing hit returns before the hit animation and flash, which would otherwise compete with
    // the death animation and the fade to grey.
    if (hitPoints <= 0) {
        Die();
        return;
    }
    if (animator) animator->SetTrigger("TakeHit");
    if (engine::SkinnedMeshRenderer* r = renderer.get()) {
        // The tween calls these functions in later frames, when the renderer may be gone, so they
        // hold a checked reference instead of the bare pointer.
        engine::Ref<engine::SkinnedMeshRenderer> ref(r);
        const auto get = [ref] { return ref ? ref->material().color : engine::Color::white(); };
        const auto set = [ref](engine::Color c) {
            if (ref) ref->material().color = c;
        };
        // To grey in 0.14 s and back in 0.11 s, a quarter of a second in all.
        onHitSequence = engine::Tween::NewSequence();
        onHitSequence.Append(engine::Tween::ToColor(r, get, set, kMidGrey, 0.14f))
            .Append(engine::Tween::ToColor(r, get, set, originalColor, 0.11f))
            .SetTarget(gameObject());
    }
}

void EnemyBase::ShowDamageNumber(float damage) {
    if (!damageHitText) return;
    const engine::Vector3 at = damageHitTextSpawnPoint ? damageHitTextSpawnPoint->position()
                                                       : transform().position() + engine::Vector3{0, 2, 0};
    engine::GameObject& number = engine::Instantiate(damageHitText, at, engine::Quaternion::identity());
    engine::Transform& t = number.transform();
    // LookAt turns the front axis to the camera, which would show the text mirrored; the negative
    // x scale mirrors it back. The scale tween below ends at -1 in x for the same reason.
    t.localScale = {-0.34f, 0.34f, 0.34f};
    engine::Text* text = number.GetComponentInChildren<engine::Text>();
    if (text) text->text = fmt::format("{}", damage);
    FaceMainCamera(t);

    engine::Ref<engine::GameObject> ref(&number);
    engine::Sequence s = engine::Tween::NewSequence();
    // The fade and the growth are joined to this rise, so they start together. The growth is over
    // after 0.21 s, while the rise and fade take the full 0.9 s, after which the number is
    // destroyed.
    s.Append(engine::Tween::LocalMoveY(t, t.localPosition.y + 0.72f, 0.9f));
    if (text) {
        engine::Ref<engine::Text> label(text);
        s.Join(engine::Tween::Fade(
                   text, [label] { return label ? label->color : engine::Color::white(); },
                   [label](engine::Color c) {
                       if (label) label->color = c;
                   },
                   0.0f, 0.9f)
                   .SetEase(engine::Ease::InQuint));
    }
    s.Join(engine::Tween::Scale(t, engine::Vector3{-1, 1, 1}, 0.21f));
    // Turned again on each update, since both the number and the camera may be moving.
    s.OnUpdate([ref] {
         if (ref) FaceMainCamera(ref->transform());
     })
        .OnComplete([ref] {
            if (ref) engine::Destroy(*ref);
        })
        .SetTarget(number);
}

void EnemyBase::Die() {
    if (isDead_) return;
    BaseDie();
}

void EnemyBase::BaseDie() {
    // One death: a second hit, a trap or a rocket's blast on a dying enemy changes nothing and pays
    // nothing more.
    if (isDead_) return;
    // Set before the hooks and listeners below run, so a call back into the damage or death code
    // from one of them stops at the guard.
    isDead_ = true;
    // The body stays visible for several seconds, so its collider goes off now to stop it taking
    // shots.
    if (enemyCollider) enemyCollider->SetEnabled(false);
    BeforeDieEvents();
    auto& death = SoundManager::onEnemyDeath.get();
    if (death.HasListeners()) death.Invoke();
    if (agent) agent->SetEnabled(false);
    if (hitParticle) hitParticle->Play();
    if (animator) animator->SetBool("Dead", true);

    engine::RaycastHit hit;
    // The enemy's own down, so a tilted enemy looks for the ground beneath its feet.
    const engine::Vector3 down = -transform().up();
    // Over a fall area the body drops 40 units and drifts one forward during 9.5 s. An enemy that
    // a trap is already dropping is left out, so it doesn't get a second fall.
    if (engine::Physics::Raycast(transform().position(), down, hit, 20.0f) && !isFallingFromTrap && hit.collider &&
        hit.collider->CompareTag("FallArea")) {
        const engine::Vector3 to = transform().position() - engine::Vector3::up() * 40.0f + transform().forward();
        engine::Tween::Move(transform(), to, 9.5f);
    }

    // Ends the run or chase, so the body doesn't keep moving.
    if (routine) StopCoroutine(routine);
    if (engine::SkinnedMeshRenderer* r = renderer.get()) {
        engine::Ref<engine::SkinnedMeshRenderer> ref(r);
        engine::Tween::ToColor(
            r, [ref] { return ref ? ref->material().color : engine::Color::white(); },
            [ref](engine::Color c) {
                if (ref) ref->material().color = c;
            },
            kMidGrey, 1.0f);
    }

    // Worked out again at death and cut to whole money: a base of 3, an upgrade of 1.5 and an
    // extra of 0.3 make 4.8 and pay 4.
    UIManager::I().IncreaseScore(static_cast<int>(GetMoneyDropAmount()));
    if (MoneyParticleSystem) MoneyParticleSystem->Play();
    auto& formation = LevelEndEnemyManager::I().enemies;
    // The level-end list must not go on holding a dead enemy.
    std::erase_if(formation, [this](const engine::Ref<EnemyBase>& e) { return e.get() == this; });
    CrowdController::I().Vibrate();
    StartCoroutine(SinkAfterDeath());
}

// Leaves the body lying for 1.8 s, then lowers it 1.5 units over 6 s and deactivates it. The
// object is hidden, not destroyed.
engine::Routine EnemyBase::SinkAfterDeath() {
    co_await engine::WaitForSecondsRealtime{1.8f};
    engine::Transform& t = transform();
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::Tween::LocalMoveY(t, t.localPosition.y - 1.5f, 6.0f).SetTarget(gameObject()).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void EnemyBase::StartRunning() {
    // The isRunning flag has to be set beforehand; for an enemy without it this call does nothing.
    if (!isRunning) return;
    if (animator) animator->SetTrigger("Run");
    // A second call starts no second routine, which would double the speed.
    if (!routine) routine = StartCoroutine(MoveRoutine());
}

void EnemyBase::StopEnemy() {
    if (routine) StopCoroutine(routine);
    if (agent) agent->SetEnabled(false);
    if (animator) animator->SetBool("Idle", true);
}

engine::Routine EnemyBase::MoveRoutine() {
    for (;;) {
        co_await engine::WaitForFixedUpdate{};
        // runSpeed is a distance for each fixed step, not for a second: 0.1 moves the enemy 0.1
        // units forward a step. The loop has no end of its own and runs until the routine is
        // stopped.
        transform().Translate(engine::Vector3{0, 0, runSpeed}, engine::Space::Self);
    }
}

// The target is looked up again at each fixed step, because the front crowd member can change as
// members are lost. The routine ends for good when the enemy is inactive or the crowd is empty; a
// missing target or an agent off the navigation mesh just skips the step.
engine::Routine EnemyBase::ChaseRoutine() {
    for (;;) {
        co_await engine::WaitForFixedUpdate{};
        if (!gameObject().activeInHierarchy()) co_return;
        const Spawner& crowd = Spawner::I();
        if (crowd.activeObjects.empty()) co_return;
        const engine::GameObject* first = crowd.activeObjects.front().get();
        if (first && agent && agent->isOnNavMesh()) agent->SetDestination(first->transform().position());
    }
}

void EnemyBase::OnTriggerEnter(engine::Collider& other) {
    if (isDead_ || !other.CompareTag("EnemyFinish")) return;
    // The straight run stops before the agent is switched on, so two movers don't drive the enemy
    // at once.
    if (routine) StopCoroutine(routine);
    if (agent) agent->SetEnabled(true);
    routine = StartCoroutine(ChaseRoutine());
}

// ---- health bar ----

void EnemiesWithHealthBar::TakeDamage() {
    // The base goes first, because the fill below is worked out from the hit points left after
    // this hit.
    EnemyBase::TakeDamage();
    engine::Image* fill = healthBarFill.get();
    if (!fill) return;
    engine::Ref<engine::Image> ref(fill);
    engine::Ref<engine::GameObject> canvas = healthCanvas;
    engine::Ref<EnemiesWithHealthBar> self(this);
    // 10 of 40 points left gives 0.25. Overkill is held at 0, and a maximum of 0 gives an empty
    // bar instead of a division by zero.
    const float to = hitPointsMax > 0 ? std::max(hitPoints, 0.0f) / hitPointsMax : 0.0f;
    engine::Tween::FillAmount(
        fill, [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float v) {
            if (ref) ref->SetFillAmount(v);
        },
        to, 0.3f)
        .OnComplete([self, canvas] {
            if (self && self->hitPoints <= 0 && canvas) engine::Destroy(*canvas);
        });
}

void EnemiesWithHealthBar::FixedUpdate() {
    // Only drawing reads which way the bar faces: with no window there is nothing to turn, and the
    // component leaves the fixed step for good (a level turned some 80,000 bars for nobody).
    if (gameObject().engine().config().headless) {
        Component::FixedUpdate();
        return;
    }
    if (engine::GameObject* canvas = healthCanvas.get()) {
        if (engine::Camera* cam = engine::Camera::main()) {
            // The bar's face (its back axis, as a canvas is read) turned to the camera.
            engine::Transform& t = canvas->transform();
            // Looks at the point opposite the camera: a bar at (0, 2, 0) with the camera at (0, 5,
            // -10) aims at (0, -1, 10), so its back axis points to the camera.
            t.LookAt(t.position() * 2.0f - cam->transform().position());
        }
    }
}

// Called from BaseDie, so a death that didn't come from TakeDamage also empties and removes the
// bar.
void EnemiesWithHealthBar::BeforeDieEvents() {
    if (engine::Image* fill = healthBarFill.get()) fill->SetFillAmount(0);
    if (engine::GameObject* canvas = healthCanvas.get()) engine::Destroy(*canvas);
}

// ---- shooting ----

void ShootingEnemy::StartShooting() {
    // One shooting routine at a time, so repeated calls don't raise the rate of fire.
    if (!shootRoutine) shootRoutine = StartCoroutine(ShootRoutine());
}

void ShootingEnemy::StopShooting() {
    if (shootRoutine) StopCoroutine(shootRoutine);
}

engine::Routine ShootingEnemy::ShootRoutine() {
    for (;;) {
        // The wait comes first: the first bullet leaves a second after shooting starts, then one
        // follows each second.
        co_await engine::WaitForSeconds{1.0f};
        ShootStraight();
    }
}

void ShootingEnemy::ShootStraight() {
    if (!enemyBullet) return;
    if (!bulletPrototype_) {
        // The string-keyed pool copies an object: the prototype waits under an inactive holder, so it
        // never flies itself.
        engine::GameObject& holder = engine::CreateGameObject(enemyBullet->name() + " prototype");
        // Switched off before the copy is made under it, so the copy isn't active even for a
        // moment.
        holder.SetActive(false);
        engine::GameObject& proto = engine::Instantiate(enemyBullet, &holder.transform());
        proto.name = enemyBullet->name();
        bulletPrototype_ = &proto;
    }
    Projectile* proto = bulletPrototype_->GetComponent<Projectile>();
    if (!proto) return;
    engine::GameObject& bullet = PoolSystem::InstantiniatePool(*proto);
    // With no shoot point set, bullets start one unit above the enemy's origin.
    const engine::Vector3 at = shootPoint ? shootPoint->position() : transform().position() + engine::Vector3{0, 1, 0};
    bullet.transform().SetPosition(at);
    bullet.transform().SetRotation(engine::Quaternion::identity());
    // Called after placing, because a pooled bullet may still have the position and rotation of
    // its last flight.
    if (auto* shot = bullet.GetComponent<Projectile>()) shot->OnSpawn();
}

void ShootingEnemy::TakeDamage() {
    // Stopped before the damage is applied, so a killing hit leaves no routine firing from the
    // body.
    StopShooting();
    EnemiesWithHealthBar::TakeDamage();
}

// ---- ninja ----

void EnemyNinja::StartChase() {
    // BaseDie has switched the agent off, and starting a chase on a dead enemy would switch it on
    // again.
    if (isDead()) return;
    if (agent) {
        agent->SetEnabled(true);
        // Replaces the navMeshSpeed given in Awake for the chase.
        agent->speed = 10;
    }
    StartCoroutine(ChaseRoutine());
}

// ---- armour ----

void EnemyArmorMaterial::Start() {
    if (!setColor) return;
    // Colours the first material of the first renderer and the second material of the second.
    // Renderers or materials that aren't there are skipped, so a partly fitted enemy still gets
    // the colour where it can.
    if (renderer.size() > 0 && renderer[0]) renderer[0]->GetMaterial(0)->color = newColor;
    if (renderer.size() > 1 && renderer[1] && renderer[1]->materialCount() > 1)
        renderer[1]->GetMaterial(1)->color = newColor;
}

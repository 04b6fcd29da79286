/*
 * Runs a shot from firing to its return. OnSpawn ends the previous life's coroutines, takes the
 * runner's heading into dir, turns the shot, shows the flash and starts the return timer. Each
 * fixed step then moves the shot and lets its kind spin it, while a trigger contact goes to
 * OnHitEnemy or OnHitBody. Hide ends the life, whether the timer or a hit calls it. The kinds
 * override single steps of this path; those with their own OnSpawn still call the base one for the
 * shared set-up.
 */
#include "combat/Projectile.h"

#include "combat/EnemyBase.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/CharacterBody.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Tween.h"

using Direction = MovementController::Direction;

namespace {

// Gives a unit vector, so a speed multiplied onto it is the length of the step. A value outside
// the four headings counts as Forward.
engine::Vector3 Axis(Direction d) {
    switch (d) {
        case Direction::Right:
            return engine::Vector3::right();
        case Direction::Left:
            return -engine::Vector3::right();
        case Direction::Back:
            return -engine::Vector3::forward();
        case Direction::Forward:
        default:
            return engine::Vector3::forward();
    }
}

// A new shot's turn onto the heading, about the world's up axis, made once per heading.
const engine::Quaternion& HeadingTurn(Direction d) {
    static const engine::Quaternion right = engine::Quaternion::Euler({0, 90, 0}),
                                    left = engine::Quaternion::Euler({0, -90, 0}),
                                    back = engine::Quaternion::Euler({0, 180, 0}),
                                    forward = engine::Quaternion::Euler({0, 0, 0});
    switch (d) {
        case Direction::Right:
            return right;
        case Direction::Left:
            return left;
        case Direction::Back:
            return back;
        case Direction::Forward:
        default:
            return forward;
    }
}

// A shot's flight each fixed step, as Translate(World) moves it; a pool's shot is a root, whose world
// position is its local one.
void Advance(engine::Transform& t, const engine::Vector3& step) {
    if (t.parent())
        t.Translate(step, engine::Space::World);
    else
        t.localPosition = t.localPosition + step;
}

// A shot's spin each fixed step, turned about a world axis as Transform::Rotate turns it; the turn is
// made once, not from three sines and three cosines per shot in the air per step. A loose shot's turn
// is made on its own rotation, the same sums.
void TurnInWorld(engine::Transform& t, const engine::Quaternion& turn) {
    // The turn stands on the left, so it acts about the world's axes and not the shot's own.
    // Normalizing each time keeps rounding errors from building up over many steps.
    if (t.parent())
        t.SetRotation((turn * t.rotation()).normalized());
    else
        t.localRotation = (turn * t.localRotation).normalized();  // a root's world rotation is its own
}

// A flat spin, as a star or a blade turns.
const engine::Quaternion& FlatSpin() {
    // Ten degrees a step makes a full turn in 36 fixed steps.
    static const engine::Quaternion turn = engine::Quaternion::Euler({0, -10, 0});
    return turn;
}

}  // namespace

void Projectile::OnSpawn() {
    // A new life: whatever the last one left running (its return timer, a rocket's blast) is over.
    StopAllCoroutines();
    // The turn comes before the flash, which is aimed along the shot's forward axis.
    SetRotation();
    SpawnFlash();
    if (autoDestroyWithTime) StartCoroutine(ReturnAfterTime());
}

void Projectile::SetRotation() {
    dir = MovementController::I().currentDir;
    // Adds to the rotation the shot already has, so a second call with heading Right would leave
    // it turned by 180 degrees.
    TurnInWorld(transform(), HeadingTurn(dir));
}

void Projectile::SpawnFlash() {
    if (!flash) return;
    engine::GameObject& copy = engine::Instantiate(flash, transform().position(), engine::Quaternion::identity());
    // LookAt takes a point, not a direction, hence the point just ahead of the flash.
    copy.transform().LookAt(copy.transform().position() + transform().forward());
    const engine::ParticleSystem* ps = copy.GetComponent<engine::ParticleSystem>();
    // The particle system may sit on the template's first child; with none in either place the
    // delay below is 0.
    if (!ps && copy.transform().childCount() > 0)
        ps = copy.transform().GetChild(0).gameObject().GetComponent<engine::ParticleSystem>();
    // The delayed call outlives this function, so it keeps a handle and tests it before destroying
    // the copy.
    engine::Ref<engine::GameObject> ref(&copy);
    engine::Tween::DelayedCall(ps ? ps->main().duration : 0.0f, [ref] {
        if (ref) engine::Destroy(*ref);
    });
}

engine::Routine Projectile::ReturnAfterTime() {
    co_await engine::WaitForSeconds{time};
    Hide();
}

void Projectile::Hide() {
    if (returnsToPoolSystem)
        PoolSystem::DestroyPool(*this);
    else
        gameObject().SetActive(false);
}

void Projectile::FixedUpdate() {
    MoveBullet();
    Spin();
}

// The step follows dir and not the shot's rotation, so spinning never bends the flight. Heading
// Left at speed 0.5 steps by (-0.5, 0, 0).
void Projectile::MoveBullet() { Advance(transform(), Axis(dir) * bulletSpeed); }

void Projectile::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& hit = other.gameObject();
    // Enemies are looked for first: an object with both components counts as an enemy only.
    if (auto* enemy = hit.GetComponent<EnemyBase>()) {
        OnHitEnemy(*enemy);
        return;
    }
    if (auto* body = hit.GetComponent<CharacterBody>()) OnHitBody(*body);
}

void Projectile::OnHitEnemy(EnemyBase& enemy) {
    enemy.TakeDamage();
    Hide();
}

void Projectile::SpawnEffect(const engine::TemplateRef& effect) {
    if (!effect) return;
    Pool* effects = TarnwickPoolManager::I().GetPool("effects");
    // Without an "effects" pool the effect is made as a plain copy.
    engine::GameObject* copy = effects ? effects->Spawn(effect) : &engine::Instantiate(effect);
    if (!copy) return;
    // Placed before Play, so the particles start at the point of the hit.
    copy->transform().SetPosition(transform().position());
    if (auto* ps = copy->GetComponent<engine::ParticleSystem>()) ps->Play();
}

void Projectile::Tumble() {
    // About the axis across the flight, so the shot turns end over end as it flies.
    static const engine::Quaternion forward = engine::Quaternion::Euler(engine::Vector3::right() * 10.0f),
                                    right = engine::Quaternion::Euler(-engine::Vector3::forward() * 10.0f),
                                    left = engine::Quaternion::Euler(engine::Vector3::forward() * 10.0f),
                                    back = engine::Quaternion::Euler(-engine::Vector3::right() * 10.0f);
    // The axis is world up crossed with the heading, so the top of the shot always tips towards
    // where it flies.
    switch (dir) {
        case Direction::Forward:
            TurnInWorld(transform(), forward);
            break;
        case Direction::Right:
            TurnInWorld(transform(), right);
            break;
        case Direction::Left:
            TurnInWorld(transform(), left);
            break;
        case Direction::Back:
            TurnInWorld(transform(), back);
            break;
    }
}

void ShurikenProjectile::OnSpawn() {
    // Laid flat before the base call; the heading turn is about world up, so the shot stays flat.
    transform().Rotate({90, 0, 0}, engine::Space::Self);
    Projectile::OnSpawn();
}

void ShurikenProjectile::Spin() { TurnInWorld(transform(), FlatSpin()); }

void SawProjectile::OnSpawn() {
    dir = MovementController::I().currentDir;
    transform().Rotate({90, 0, 0}, engine::Space::Self);
    // The shift is along the local z axis of the position, whatever the heading.
    transform().localPosition = transform().localPosition + engine::Vector3{0, 0, 1.0f / 3.0f};
    Projectile::OnSpawn();
}

void SawProjectile::Spin() { TurnInWorld(transform(), FlatSpin()); }

void SwordProjectile::OnSpawn() {
    dir = MovementController::I().currentDir;
    // Added to the angles the sword already has, before the base call turns it onto the heading.
    transform().SetLocalEulerAngles(transform().localEulerAngles() + engine::Vector3{0, -90, 90});
    transform().localPosition = transform().localPosition + engine::Vector3{0, 0, 1.0f / 3.0f};
    Projectile::OnSpawn();
}

void FireballProjectile::OnHitEnemy(EnemyBase& enemy) {
    // The effect copies the shot's position, so it is spawned before Hide gives the shot back.
    SpawnEffect(hit);
    Hide();
    enemy.Die();
}

void GrenadeProjectile::Spin() {
    // Always about the world's x axis, whatever the heading, unlike Tumble.
    static const engine::Quaternion turn = engine::Quaternion::Euler(-engine::Vector3::right() * 10.0f);
    TurnInWorld(transform(), turn);
}

void WaterballProjectile::Start() {
    // With an empty list there is no index to pick, and the copy keeps its own material.
    if (materials.empty()) return;
    const int pick = engine::Random::Range(0, static_cast<int>(materials.size()));
    if (auto* mesh = GetComponent<engine::MeshRenderer>())
        mesh->SetSharedMaterial(materials[static_cast<std::size_t>(pick)]);
}

void LaserProjectile::OnHitEnemy(EnemyBase& enemy) { enemy.Die(); }

void ThorHammerProjectile::OnHitEnemy(EnemyBase& enemy) {
    // The enemy dies either way; the template only decides whether the hammer stops here.
    if (hit) {
        SpawnEffect(hit);
        Hide();
    }
    enemy.Die();
}

// Ignores dir and bulletSpeed: the rotation given at placing decides each pellet's path.
void ShotgunProjectile::MoveBullet() { Advance(transform(), transform().forward() * shotgunBulletSpeed); }

void ShotgunProjectile::OnHitEnemy(EnemyBase& enemy) {
    enemy.Die();
    Hide();
}

void RocketProjectile::Awake() {
    box_ = GetComponent<engine::BoxCollider>();
    // Remembered before any blast can enlarge the box, so OnSpawn can restore it.
    if (box_) templateSize_ = box_->size;
}

void RocketProjectile::OnSpawn() {
    // Left set from the last life, this would keep a reused rocket from moving.
    exploded = false;
    if (box_) box_->size = templateSize_;
    Projectile::OnSpawn();
    // Tilted after the base call, so the flash is still aimed along the untilted forward axis.
    transform().Rotate({-90, 0, 0}, engine::Space::Self);
}

void RocketProjectile::MoveBullet() {
    if (!exploded) Projectile::MoveBullet();
}

void RocketProjectile::OnHitEnemy(EnemyBase& enemy) {
    if (!exploded) Explode();
    enemy.Die();
}

void RocketProjectile::Explode() {
    // Without an effect template there is no blast, and the rocket flies on, killing the enemies
    // it touches.
    if (!hit) return;
    SpawnEffect(hit);
    if (box_) box_->size = explosionSize;
    StartCoroutine(EndExplosion());
}

// If the rocket is spawned again during this wait, OnSpawn's StopAllCoroutines drops it, so the
// new life is not hidden early.
engine::Routine RocketProjectile::EndExplosion() {
    co_await engine::WaitForSecondsRealtime{0.5f};
    exploded = true;
    Hide();
}

void EnemyBullet::MoveBullet() { Advance(transform(), -transform().forward() * bulletSpeed); }

void EnemyBullet::OnHitBody(CharacterBody& body) {
    body.PlayerDie();
    Hide();
}

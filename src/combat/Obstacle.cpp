/*
 * Runs the road's traps from trigger events: a floor button activates an obstacle, and the
 * obstacle's own volume sorts what enters it into crowd body, enemy or shot. Activation slows the
 * shared runner and makes the deadly collider live; the first crowd body to arrive restores the
 * speed and reverses the doors or spikes. Barrels skip that cycle and explode in a coroutine that
 * opens a short killing window before the object is destroyed. The flags isActivated and
 * isDeactivated let each phase happen once.
 */
#include "combat/Obstacle.h"

#include <algorithm>

#include "combat/EnemyBase.h"
#include "combat/Projectile.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "evolution/CharacterBody.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "presentation/SoundManager.h"

using Tarnwick::RunnerTemplate::MovementController;

namespace {

template <typename D, typename... A>
void Raise(D& callback, A... args) {
    if (callback.HasListeners()) callback.Invoke(args...);
}

}  // namespace

void Obstacle::Start() {
    // A barrel's collider stays as the scene set it; the other kinds turn deadly only on
    // activation.
    if (obstacleType == ObstacleType::Barrel) return;
    if (engine::Collider* deadly = obstacleCollider.get()) deadly->SetEnabled(false);
}

void Obstacle::SetRunnerSpeed(float speed) { MovementController::I().forwardSpeed = speed; }

void Obstacle::ActivateObstacle() {
    if (isActivated) return;
    isActivated = true;
    switch (obstacleType) {
        case ObstacleType::Spike:
            ActivateSpike();
            break;
        case ObstacleType::DropFall:
            ActivateDropFall();
            break;
        case ObstacleType::Barrel:
            break;
    }
}

void Obstacle::ActivateDropFall() {
    // Slowed, but never sped up: a level slower than the trap's speed keeps its own.
    SetRunnerSpeed(std::min(static_cast<float>(slowedForwardSpeed), normalForwardSpeed));
    // Joined tweens play together, so both doors swing at once, in opposite directions.
    openingSequence = engine::Tween::NewSequence();
    if (engine::Transform* door = dropFallDoor1.get())
        openingSequence.Join(engine::Tween::LocalRotate(*door, {-90, 0, 0}, 0.25f, engine::RotateMode::LocalAxisAdd));
    if (engine::Transform* door = dropFallDoor2.get())
        openingSequence.Join(engine::Tween::LocalRotate(*door, {90, 0, 0}, 0.25f, engine::RotateMode::LocalAxisAdd));
    const engine::Ref<engine::Collider> deadly = obstacleCollider;
    // The pit turns deadly only when the doors have finished opening, after 0.25 seconds. The
    // callback holds a reference to the collider, so one destroyed in the meantime is skipped.
    openingSequence.SetTarget(*this).OnComplete([deadly] {
        if (engine::Collider* c = deadly.get()) c->SetEnabled(true);
    });
}

void Obstacle::ActivateSpike() {
    SetRunnerSpeed(std::min(static_cast<float>(slowedForwardSpeed), normalForwardSpeed));
    for (const auto& holder : spikes)
        if (holder && holder->childCount() > 0) engine::Tween::LocalMoveZ(holder->GetChild(0), 0.35f, 0.2f);
    // Unlike the pit, spikes are deadly at once, while they are still rising.
    if (engine::Collider* deadly = obstacleCollider.get()) deadly->SetEnabled(true);
}

// The angles are added to the current pose with the signs of the opening reversed: door 1 turned
// by -90 and now turns by 90, ending where it began.
void Obstacle::DeactivateDropFall() {
    closingSequence = engine::Tween::NewSequence();
    if (engine::Transform* door = dropFallDoor1.get())
        closingSequence.Join(engine::Tween::LocalRotate(*door, {90, 0, 0}, 0.45f, engine::RotateMode::LocalAxisAdd));
    if (engine::Transform* door = dropFallDoor2.get())
        closingSequence.Join(engine::Tween::LocalRotate(*door, {-90, 0, 0}, 0.45f, engine::RotateMode::LocalAxisAdd));
    closingSequence.SetTarget(*this);
}

void Obstacle::DeactivateSpike() {
    for (const auto& holder : spikes)
        if (holder && holder->childCount() > 0) engine::Tween::LocalMoveZ(holder->GetChild(0), -1.0f, 0.2f);
}

void Obstacle::OnTriggerEnter(engine::Collider& other) {
    if (other.GetComponent<CharacterBody>()) {
        // A crowd has many bodies; only the first to arrive restores the speed and closes the
        // trap.
        if (isDeactivated) return;
        isDeactivated = true;
        // The level's own speed, not a fixed one: the corners and gate rows further on are laid for it.
        SetRunnerSpeed(normalForwardSpeed);
        if (obstacleType == ObstacleType::Spike) DeactivateSpike();
        if (obstacleType == ObstacleType::DropFall) DeactivateDropFall();
        return;
    }
    if (EnemyBase* enemy = other.GetComponent<EnemyBase>()) {
        switch (obstacleType) {
            case ObstacleType::Barrel:
                ApplyBarrelOnEnemy(*enemy);
                break;
            case ObstacleType::Spike:
                ApplySpikeOnEnemy(*enemy);
                break;
            case ObstacleType::DropFall:
                ApplyDropFallOnEnemy(*enemy);
                break;
        }
        return;
    }
    if (obstacleType == ObstacleType::Barrel && other.GetComponent<Projectile>()) {
        const Spawner& crowd = Spawner::I();
        // The distance is measured from the crowd to the barrel; how far the shot has travelled
        // does not matter.
        if (engine::Vector3::Distance(crowd.transform().position(), transform().position()) <= kBarrelReach)
            StartCoroutine(ActivateBarrel());
    }
}

void Obstacle::ApplyDropFallOnEnemy(EnemyBase& enemy) {
    // An enabled agent would steer the transform itself and work against the falling tween below.
    if (engine::NavMeshAgent* agent = enemy.agent.get()) agent->SetEnabled(false);
    // Set before Die, so that the death can tell a trap fall from other kills.
    enemy.isFallingFromTrap = true;
    enemy.Die();
    enemy.SetEnabled(false);
    engine::Transform& t = enemy.transform();
    engine::GameObject* fallen = &enemy.gameObject();
    const engine::Ref<engine::GameObject> body(fallen);
    // The body sinks 40 units and drifts one unit forward over 9.5 seconds, and is then destroyed
    // if it still exists.
    engine::Tween::Move(t, t.position() - engine::Vector3::up() * 40.0f + t.forward(), 9.5f).OnComplete([body] {
        if (engine::GameObject* go = body.get()) engine::Destroy(*go);
    });
}

void Obstacle::ApplySpikeOnEnemy(EnemyBase& enemy) { enemy.Die(); }

void Obstacle::ApplyBarrelOnEnemy(EnemyBase& enemy) {
    // Until the explosion, an enemy can touch the barrel unharmed.
    if (canHitEnemies) enemy.Die();
}

engine::Routine Obstacle::ActivateBarrel() {
    Raise(SoundManager::onBarrelExplosion.get());
    if (engine::SphereCollider* blast = barrelCollider.get()) {
        const engine::Ref<engine::SphereCollider> ref(blast);
        // Growing the trigger makes enemies inside the radius enter it, which brings them to
        // ApplyBarrelOnEnemy. The growth takes 0.05 seconds, within the 0.1 second wait before the
        // barrel is destroyed.
        engine::Tween::To(
            blast, [ref] { return ref ? ref->radius : 0.0f; },
            [ref](float r) {
                if (ref) ref->radius = r;
            },
            explosionRadius, 0.05f);
    }
    canHitEnemies = true;
    if (engine::GameObject* effect = barrelExplosionParticle.get()) {
        effect->SetActive(true);
        // Detached from the barrel, the effect outlives the destruction of its parent.
        effect->transform().SetParent(nullptr, true);
    }
    co_await engine::WaitForSeconds{0.1f};
    engine::Destroy(gameObject());
}

void ObstacleButton::Start() {
    if (engine::GameObject* red = redButton.get()) red->SetActive(buttonType == ButtonType::Red);
    if (engine::GameObject* green = greenButton.get()) green->SetActive(buttonType == ButtonType::Green);
    engine::GameObject* shown = buttonType == ButtonType::Red ? redButton.get() : greenButton.get();
    if (shown) pressedButton = &shown->transform();
}

void ObstacleButton::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetComponent<CharacterBody>()) return;
    // Called for every body that enters; ActivateObstacle ignores repeats, while isPlayedOnce
    // limits the press and its sound.
    if (Obstacle* trap = obstacle.get()) trap->ActivateObstacle();
    if (isPlayedOnce) return;
    isPlayedOnce = true;
    if (engine::Transform* button = pressedButton.get()) pushTween = engine::Tween::LocalMoveZ(*button, -0.08f, 0.12f);
    Raise(SoundManager::onObstacleButton.get());
}

/*
 * Keeps the pet at a smoothed offset from followTarget and turns it towards its path or its enemy.
 * PetController feeds it: UpdateTarget and ResetTarget choose the enemy to line up with, and
 * UpdateTargetPosition adjusts the depth at the level end. MovePet then eases targetOffsetFollower
 * towards targetOffset and moves the root, while bobbing and aiming act on the model beneath it.
 * While isIdle is set, nothing moves.
 */
#include "pets/PetFollow.h"

#include <cmath>

#include "combat/LevelEndController.h"
#include "pets/PetController.h"
#include "platform/Engine.h"

using engine::Vector3;

engine::Transform* PetFollow::PetObjectTransform() const {
    return _petController ? _petController->petObjectTransform.get() : nullptr;
}

void PetFollow::Start() {
    targetOffsetFollower = targetOffset;
    isIdle = !(_petController && _petController->isPetActive);
}

void PetFollow::Update() {
    MovePet();
    UpdateLookPosition();
}

void PetFollow::UpdateTargetPosition() {
    if (isIdle || !followTarget) {
        targetPosition = transform().position();
        return;
    }
    if (isOnEnd) {
        // The pet moves to the depth of the crowd's first level-end place.
        const auto& places = LevelEndController::I().levelEndPosArray;
        // Recomputed on each call, so the pet holds its place while the crowd closes in: a place
        // 10 ahead gives z 10, and z 5 once the crowd has covered half.
        if (!places.empty() && places[0]) targetOffset.z = followTarget->InverseTransformPoint(places[0]->position()).z;
    }
    targetPosition = followTarget->position() + followTarget->TransformDirection(targetOffset);
}

void PetFollow::MovePet() {
    if (isIdle || !followTarget) return;
    const PetController* controller = _petController.get();
    engine::Transform& self = transform();
    // Sideways: line up with the enemy aimed at, else keep beside the crowd, neither too far nor over it.
    if (targeting && forwardTarget) {
        targetOffset.x = followTarget->InverseTransformPoint(forwardTarget->position()).x;
    } else if (!(controller && controller->attacking)) {
        // Keeps the side the pet is on. With limits of 1 and 3, an offset of -5 becomes -3 and 0.5
        // becomes 1.
        if (std::fabs(targetOffset.x) > maxIdleOffset)
            targetOffset.x = engine::Mathf::Sign(targetOffset.x) * maxIdleOffset;
        else if (std::fabs(targetOffset.x) < minIdleOffset)
            targetOffset.x = engine::Mathf::Sign(targetOffset.x) * minIdleOffset;
    }
    const Vector3 before = self.position();
    const float dt = engine::Time::deltaTime();
    // Caps the speed of sideways and depth changes, so a new target does not make the pet jump.
    targetOffsetFollower = Vector3::MoveTowards(targetOffsetFollower, targetOffset, maxMovementSpeed * dt);

    // Measured in the crowd's space, so the crowd's own movement shows up as a gap to close. Each
    // axis closes its share per call: a gap of 2 at smoothness 0.25 shrinks to 1.5.
    Vector3 local = followTarget->InverseTransformPoint(before);
    local.x += (targetOffsetFollower.x - local.x) * engine::Mathf::Clamp01(perAxisFollowSmoothness.x);
    local.y += (targetOffsetFollower.y - local.y) * engine::Mathf::Clamp01(perAxisFollowSmoothness.y);
    local.z += (targetOffsetFollower.z - local.z) * engine::Mathf::Clamp01(perAxisFollowSmoothness.z);
    const Vector3 goal = followTarget->TransformPoint(local);
    self.SetPosition(Vector3::LerpUnclamped(before, goal, engine::Mathf::Clamp01(snapLerp)));

    if (engine::Transform* model = PetObjectTransform()) {
        const float time = engine::Time::time();
        // The wave moves only the model, so it never feeds back into the followed position. The
        // 0.5 shifts the vertical wave by a quarter cycle; at speed 1 a cycle takes 2 s.
        model->localPosition = {std::sin(time * waveHorizontalSpeed * engine::Mathf::PI) * waveHorizontalAmount,
                                std::sin((0.5f + time * waveVerticalSpeed) * engine::Mathf::PI) * waveVerticalAmount,
                                0};
    }
    if (controller && controller->rotating) return;
    const Vector3 now = self.position();
    if (isOnEnd) {
        const Vector3 dir = Vector3::Slerp(self.forward(), followTarget->forward(), followSmoothness);
        self.LookAt(now + dir, Vector3::up());
    } else {
        const Vector3 moved = (now - before).normalized();
        // The movement direction has length 1 and outweighs the 0.2 of crowd forward, which still
        // gives a direction when the pet has not moved.
        self.LookAt(now + followTarget->forward() * 0.2f + moved, Vector3::up());
    }
}

void PetFollow::UpdateLookPosition() {
    if (isIdle) return;
    if (_petController && _petController->rotating) return;
    engine::Transform* model = PetObjectTransform();
    if (!model) return;
    // The model can face the enemy while the root keeps facing along its path.
    targetDirection = targeting && forwardTarget ? (forwardTarget->position() - transform().position()).normalized()
                                                 : transform().forward();
    const Vector3 dir = Vector3::Slerp(model->forward(), targetDirection, followSmoothness);
    model->LookAt(model->position() + dir, Vector3::up());
}

void PetFollow::UpdateTarget(engine::Transform& enemy) {
    targeting = true;
    forwardTarget = &enemy;
}

void PetFollow::ResetTarget() {
    targeting = false;
    forwardTarget.reset();
}

void PetFollow::StartSnap() { StartCoroutine(SnapOnTarget()); }

engine::Routine PetFollow::SnapOnTarget() {
    const float duration = _petController ? _petController->collectDuration : 0.0f;
    float t = 0;
    while (t < duration) {
        // Starts at 0.1, is about 0.14 halfway and nears 0.76 at the end, before the final 1 gives
        // full following. A zero duration skips the loop and with it the division.
        snapLerp = engine::Mathf::Clamp01(std::pow(t * 0.9f / duration, 4.0f) + 0.1f);
        t += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame{};
    }
    snapLerp = 1;
}

void PetFollow::CalculateDistanceToTarget() {
    // Uses the position last stored by UpdateTargetPosition, so it is only as fresh as that call.
    currentDistance = Vector3::Distance(transform().position(), targetPosition);
}

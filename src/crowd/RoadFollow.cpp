/*
 * Moves the follower along its own forward axis each frame, but only while the level is started
 * and the runner may move, so both halt together. Entering a RotationTrigger volume starts a
 * quarter turn in that trigger's direction.
 */
#include "crowd/RoadFollow.h"

#include "crowd/RotationTrigger.h"
#include "framework/GameControl.h"
#include "platform/Physics.h"

void RoadFollow::Rotate(MovementController::Direction dir) { Tarnwick::RunnerTemplate::QuarterTurn(transform(), dir); }

void RoadFollow::Update() {
    if (!GameControl::I().isLevelStarted) return;
    const MovementController& runner = MovementController::I();
    if (!runner.canPlayerMove) return;
    transform().Translate(engine::Vector3{0, 0, runner.forwardSpeed * engine::Time::deltaTime()}, engine::Space::Self);
}

void RoadFollow::OnTriggerEnter(engine::Collider& other) {
    if (const auto* corner = other.GetComponent<RotationTrigger>()) Rotate(corner->triggerDir);
}

#include "combat/EnemyBase.h"

void EnemyBase::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void EnemyBase::StartRunning() {
    if (!isRunning) return;
    if (animator) animator->SetTrigger("Run");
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
        transform().Translate(engine::Vector3{0, 0, runSpeed}, engine::Space::Self);
    }
}

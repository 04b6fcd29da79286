/*
 * Filters trigger entries by the "Player" tag, runs the subclass's wake action and then switches
 * the trigger object off.
 */
#include "combat/EnemyTriggers.h"

#include "combat/EnemyBase.h"
#include "platform/Physics.h"

void EnemyTriggerBase::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    OnPlayerEnter();
    // An inactive object gets no further trigger events, so the action does not repeat.
    gameObject().SetActive(false);
}

void EnemyRange::Start() {
    if (enemyCollider) enemyCollider->SetEnabled(false);
}

void EnemyRange::OnPlayerEnter() {
    if (enemyCollider) enemyCollider->SetEnabled(true);
}

void EnemyRun::OnPlayerEnter() {
    if (enemy) enemy->StartRunning();
}

void EnemyShoot::OnPlayerEnter() {
    if (enemy) enemy->StartShooting();
}

void EnemyChase::OnPlayerEnter() {
    if (ninja) ninja->StartChase();
}

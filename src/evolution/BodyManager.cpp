#include "evolution/BodyManager.h"

#include <algorithm>

#include "evolution/CharacterBody.h"
#include "framework/GameControl.h"
#include "platform/Animation.h"

void BodyManager::AddToBodies(CharacterBody& body) {
    bodies.emplace_back(&body);
    std::erase_if(bodies, [](const engine::Ref<CharacterBody>& b) { return !b; });
}

void BodyManager::StartShooting() {
    if (bodies.empty()) return;
    for (const auto& b : bodies)
        if (CharacterBody* body = b.get()) body->StartShooting();
    isShooting = true;
}

void BodyManager::StopShooting() {
    if (bodies.empty()) return;
    for (const auto& b : bodies) {
        CharacterBody* body = b.get();
        if (body && body->shootingRoutine) body->StopCoroutine(body->shootingRoutine);
    }
    isShooting = false;
}

void BodyManager::SetAnims() {
    if (GameControl::I().isLevelStarted) {
        for (const auto& b : bodies) {
            CharacterBody* body = b.get();
            if (!body) continue;
            if (!body->anim)
                body->anim = body->GetComponent<engine::Animator>();
            else
                body->anim->SetBool("Run", true);
        }
    }
    for (const auto& b : bodies)
        if (CharacterBody* body = b.get()) body->SetAnim();
}

void BodyManager::ChangeBodies(YearManager::Age age) {
    // Copy: a body's change may touch the roster.
    const std::vector<engine::Ref<CharacterBody>> snapshot = bodies;
    for (const auto& b : snapshot)
        if (CharacterBody* body = b.get()) body->ChangeBody(age);
}

void BodyManager::SetAnimsToLevelEnd() {
    const std::vector<engine::Ref<CharacterBody>> snapshot = bodies;
    if (GameControl::I().isLevelStarted)
        for (const auto& b : snapshot)
            if (CharacterBody* body = b.get()) body->shootingMode = YearManager::ShootingType::LevelEnd;
    for (const auto& b : snapshot)
        if (CharacterBody* body = b.get()) body->SetAnim();
}

std::shared_ptr<WeaponSO> BodyManager::GetCurrentWeaponSO() const {
    if (bodies.empty()) return nullptr;
    const CharacterBody* first = bodies.front().get();
    return first ? first->currentWeapon : nullptr;
}

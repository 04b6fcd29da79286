/*
 * Carries crowd-wide changes to the bodies by walking one list of references, and answers
 * questions about the current character from the entry at its front. An entry can outlive its
 * body, so each walk tests the reference before using it, and joining bodies trigger the sweep
 * that drops the empty ones. Changes that may touch the roster walk a copy of it. The weapon
 * changes for one character first ask the front body what the crowd is, then go through the same
 * path as a pick-up.
 */
#include "evolution/BodyManager.h"

#include <algorithm>

#include "evolution/CharacterBody.h"
#include "evolution/CharacterSO.h"
#include "framework/GameControl.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Particles.h"

void BodyManager::AddToBodies(CharacterBody& body) {
    bodies.emplace_back(&body);
    // Bodies gone are swept out once the roster has doubled since the last sweep: a member joining
    // then costs the same whatever the crowd's size.
    if (bodies.size() >= 2 * liveAfterSweep_) {
        // With 10 left after a sweep, the next one runs when the list reaches 20; if 8 of those
        // are gone, 12 stay and the next waits for 24.
        std::erase_if(bodies, [](const engine::Ref<CharacterBody>& b) { return !b; });
        liveAfterSweep_ = bodies.size();
    }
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
        // The routine is stopped on the body itself, and a body that has none is passed over.
        if (body && body->shootingRoutine) body->StopCoroutine(body->shootingRoutine);
    }
    isShooting = false;
}

void BodyManager::SetAnims() {
    // Each body as SetAnim does it: one walk over the roster (a gate adds to a crowd of thousands).
    const bool started = GameControl::I().isLevelStarted;
    for (const auto& b : bodies)
        if (CharacterBody* body = b.get()) Refresh(*body, started);
}

// The level flag comes in as an argument so that a walk over the roster reads it once.
void BodyManager::Refresh(CharacterBody& body, bool levelStarted) {
    if (levelStarted) {
        if (!body.anim)
            body.anim = body.GetComponent<engine::Animator>();
        else
            body.anim->SetBool("Run", true);
    }
    body.SetAnim();
}

void BodyManager::SetAnim(CharacterBody& body) { Refresh(body, GameControl::I().isLevelStarted); }

void BodyManager::ChangeBodies(YearManager::Age age) {
    // Copy: a body's change may touch the roster.
    const std::vector<engine::Ref<CharacterBody>> snapshot = bodies;
    // Each reference is tested as it is reached, so a body destroyed by an earlier one's change is
    // skipped; one that joins during the walk is not in the copy and is not visited.
    for (const auto& b : snapshot)
        if (CharacterBody* body = b.get()) body->ChangeBody(age);
}

void BodyManager::SetAnimsToLevelEnd() {
    const std::int64_t frame = engine::Time::frameCount();
    if (frame == levelEndFrame_) return;
    // Stamped before the walk, so a call made from inside it returns at once too. If 40 members
    // arrive in frame 900, the first does the work and 39 return; one arriving in frame 901 runs
    // it again.
    levelEndFrame_ = frame;
    const std::vector<engine::Ref<CharacterBody>> snapshot = bodies;
    if (GameControl::I().isLevelStarted)
        for (const auto& b : snapshot)
            if (CharacterBody* body = b.get()) body->shootingMode = YearManager::ShootingType::LevelEnd;
    // A second pass, so every mode is set before the first animator refreshes. It runs even when
    // the level has not started.
    for (const auto& b : snapshot)
        if (CharacterBody* body = b.get()) body->SetAnim();
}

void BodyManager::ChangeWeapon(const std::shared_ptr<WeaponSO>& weaponSo) {
    const std::vector<engine::Ref<CharacterBody>> snapshot = bodies;
    for (const auto& b : snapshot)
        if (CharacterBody* body = b.get()) body->ChangeWeapon(weaponSo);
}

void BodyManager::ChangeWeaponForBody(Character::CharacterType characterType,
                                      const std::shared_ptr<WeaponSO>& weaponSO) {
    const auto current = GetCurrentCharacterSo();
    // One body decides for the whole crowd: on a match every body changes weapon, otherwise none
    // does.
    if (!current || current->type != characterType) return;
    ChangeWeapon(weaponSO);
}

void BodyManager::ChangeToDefaultWeapon(const CharacterSO& characterSO) {
    const auto current = GetCurrentCharacterSo();
    if (!current || current->type != characterSO.type) return;
    ChangeWeapon(characterSO.defaultWeaponSO);
}

void BodyManager::PlayLevelUpParticle() {
    for (const auto& b : bodies)
        if (CharacterBody* body = b.get())
            if (engine::ParticleSystem* p = body->levelUpParticle.get()) p->Play();
}

namespace {
// Also null when the front entry's body is gone, so the getters below test the pointer and not the
// roster's size.
const CharacterBody* First(const std::vector<engine::Ref<CharacterBody>>& bodies) {
    return bodies.empty() ? nullptr : bodies.front().get();
}
}  // namespace

Character* BodyManager::GetCurentCharacter() const {
    const CharacterBody* first = First(bodies);
    return first ? first->GetCharacterFromCurrentBody() : nullptr;
}

std::shared_ptr<CharacterSO> BodyManager::GetCurrentCharacterSo() const {
    const CharacterBody* first = First(bodies);
    return first ? first->GetCharacterSOFromCurrentBody() : nullptr;
}

std::shared_ptr<WeaponSO> BodyManager::GetCurrentWeaponSO() const {
    const CharacterBody* first = First(bodies);
    return first ? first->currentWeapon : nullptr;
}

Character* BodyManager::GetCharacterByCharacterType(Character::CharacterType type) const {
    const CharacterBody* first = First(bodies);
    return first ? first->GetCharacterByCharacterType(type) : nullptr;
}

/*
 * Animates pick-ups and handles the weapon one from appearance to removal. Start sets it moving,
 * then removes it if the weapon is already owned or such pick-ups are switched off. Otherwise the
 * first living crowd body to touch it records the pick-up, arms the whole roster, queues the
 * showcase and removes it.
 */
#include "combat/Collectable.h"

#include "combat/WeaponManager.h"
#include "combat/WeaponSO.h"
#include "config/RemoteConfigData.h"
#include "evolution/BodyManager.h"
#include "evolution/CharacterBody.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "framework/LevelManager.h"
#include "meta/ObjectShowOnUI.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "save/SaveManager.h"

namespace Tarnwick::Collectable {

// The bob is relative to where the object stands and goes out and back, so the default 0.6 s makes
// a 1.2 s cycle. The spin adds a full turn at constant speed, which lets it restart without a
// visible jump.
void Collectable::CollectableAnim() {
    engine::Transform& t = transform();
    bobTween =
        engine::Tween::LocalMoveY(t, moveYAmount, moveYDuration).SetRelative().SetLoops(-1, engine::LoopType::Yoyo);
    bobTween.SetTarget(gameObject());
    spinTween = engine::Tween::LocalRotate(t, {0, 360, 0}, rotateDuration, engine::RotateMode::LocalAxisAdd)
                    .SetEase(engine::Ease::Linear)
                    .SetLoops(-1, engine::LoopType::Restart);
    spinTween.SetTarget(gameObject());
}

void Collectable::StopAnim() {
    bobTween.Kill();
    spinTween.Kill();
}

void Collectable::Collect() {
    auto& collected = OnCollected.get();
    if (collected.HasListeners()) collected.Invoke(*this);
}

}  // namespace Tarnwick::Collectable

void WeaponCollectable::Start() {
    CollectableAnim();
    if (weaponSo && Save::SaveManager::I().GetWeaponState(*weaponSo) != ItemState::NotBought) isPlayerOwnThis = true;
    const auto& options = RemoteConfigData::I().collectableWeaponOptions;
    // Missing remote options count as enabled.
    const bool enabled = !options || options->isEnabled;
    if (!enabled || isPlayerOwnThis) Remove();
}

void WeaponCollectable::OnTriggerEnter(engine::Collider& other) {
    CharacterBody* body = other.gameObject().GetComponent<CharacterBody>();
    if (!body || body->isDead || !weaponSo) return;
    Character* character = body->GetCharacterFromCurrentBody();
    if (character && character->characterSO)
        WeaponManager::I().CommitWeaponPickedUpInLevel(LevelManager::levelCount.get(), character->characterSO->type,
                                                       weaponSo->type);
    BodyManager& roster = BodyManager::I();
    roster.ChangeWeapon(weaponSo);
    roster.SetAnims();
    roster.PlayLevelUpParticle();

    bool isCharacter = false;
    // The showcase follows what the roster's first body is showing after the weapon change, not
    // the body that touched the pick-up.
    if (!roster.bodies.empty())
        if (const CharacterBody* first = roster.bodies.front().get())
            if (const engine::GameObject* shown = first->activeType.get())
                isCharacter = shown->GetComponent<Character>() != nullptr;
    ObjectShowOnUI::I().SetCollectedWeaponData(weaponSo, isCharacter, isRedirectingToShop);
    Remove();
}

void WeaponCollectable::Remove() {
    // Both tweens loop without end, so they are killed before the object goes.
    StopAnim();
    engine::GameObject& whole = parent ? *parent : gameObject();
    // Hidden at once, so no second member takes it in the same step; gone at the end of the frame.
    whole.SetActive(false);
    engine::Destroy(whole);
}

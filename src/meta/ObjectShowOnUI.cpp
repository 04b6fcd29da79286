/*
 * Records the weapon or pet picked up during a level and later presents it on a turning stand. The
 * setters only store data and flags; a later call picks the item, sets up texts, models and
 * buttons, and starts the coroutine that swaps the normal canvas for the showcase. That coroutine
 * raises showing_, which both button handlers check before they act, and closing lowers it again.
 * A weapon's stand is dressed twice, once before the showcase opens and once shortly after it.
 */
#include "meta/ObjectShowOnUI.h"

#include "combat/WeaponSO.h"
#include "evolution/Character.h"
#include "evolution/CharacterSO.h"
#include "evolution/YearManager.h"
#include "framework/UIManager.h"
#include "meta/ObjectShowUIPlayer.h"
#include "meta/ShopManager.h"
#include "platform/UI.h"
#include "save/SaveManager.h"

namespace {

// A reference that is unset or whose object is gone is skipped, so the callers need no checks of
// their own.
void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
    if (auto* g = go.get()) g->SetActive(value);
}

void SetActive(const engine::Ref<engine::Transform>& tr, bool value) {
    if (auto* t = tr.get()) t->gameObject().SetActive(value);
}

// The weapon's character: the crowd's model of its character type, else (a crowd without that model)
// the stand's own model of the type.
const Character* CharacterToDress(const WeaponSO& weapon, const ObjectShowUIPlayer& player) {
    if (const Character* c = weapon.GetCharacterByCharacterType()) return c;
    for (const auto& b : player.bodyTypes)
        if (b && b->characterSO && b->characterSO->type == weapon.characterType) return b.get();
    return nullptr;
}

}  // namespace

void ObjectShowOnUI::Start() {
    // The normal canvas is looked up here because opening hides it and closing brings it back;
    // without a UIManager the reference stays as it was.
    UIManager* ui = UIManager::HasInstance() ? &UIManager::I() : engine::FindFirstObjectOfType<UIManager>();
    if (ui) normalUICanvas = &ui->gameObject();
    for (const ObjectToShowProperties& entry : objectsToShow) SetActive(entry.objectToShow, false);
}

// The redirect flag and the pet type keep their old values, as they are read only while one of the
// two collected flags is set, and each setter writes them anew.
void ObjectShowOnUI::ClearCollectedObjectDatas() {
    collectedWeaponData.weaponSO.reset();
    collectedWeaponData.characterCollected.reset();
    collectedWeaponData.isCharacter = true;
    isWeaponCollected = false;
    isPetCollected = false;
}

// The redirect flag is shared with the pet setter, so when both kinds are collected in one level
// the later call decides it for both.
void ObjectShowOnUI::SetCollectedWeaponData(std::shared_ptr<WeaponSO> weaponSO, bool isCharacter, bool isRedirecting) {
    collectedWeaponData.weaponSO = std::move(weaponSO);
    collectedWeaponData.isCharacter = isCharacter;
    isRedirectingToShop = isRedirecting;
    isWeaponCollected = true;
}

void ObjectShowOnUI::SetCollectedPetData(PetType petType, bool isRedirecting) {
    collectedPetType = petType;
    isPetCollected = true;
    isRedirectingToShop = isRedirecting;
}

// Nothing collected means nothing happens, and a weapon flag without its data object counts as
// nothing collected.
void ObjectShowOnUI::ShowIfAnyObjectCollected() {
    if (isPetCollected) {
        // An already claimed pet shows nothing and still keeps a weapon from
        // showing.
        if (!Save::SaveManager::I().LoadPetClaimed(collectedPetType)) ShowObjectOnUI(collectedPetType);
        return;
    }
    if (isWeaponCollected && collectedWeaponData.weaponSO)
        ShowObjectOnUI(*collectedWeaponData.weaponSO, collectedWeaponData.isCharacter);
}

void ObjectShowOnUI::ShowObjectOnUI(const WeaponSO& weaponSO, bool isCharacter) {
    SetActive(weaponClaimButton, true);
    SetActive(petClaimButton, false);
    if (auto* panel = panelBackgroundImage.get()) panel->sprite = weaponBackgroundSprite;
    const ObjectToShowProperties* chosen = nullptr;
    for (const ObjectToShowProperties& entry : objectsToShow) {
        // The first entry of the type wins, so a second entry for the same weapon type is never
        // used.
        if (entry.weaponType == weaponSO.type) {
            chosen = &entry;
            break;
        }
    }
    if (chosen) SetActive(chosen->objectToShow, true);
    // Every entry's models are hidden before the chosen ones are shown. A model listed under
    // several entries would otherwise be switched off again by a later entry that is not the
    // chosen one.
    for (const ObjectToShowProperties& entry : objectsToShow)
        for (const auto& model : entry.weaponToShow) SetActive(model, false);
    if (chosen)
        for (const auto& model : chosen->weaponToShow) SetActive(model, true);
    // The name decides for both texts: with an empty name the description is not written either,
    // and the labels keep what they had.
    if (!weaponSO.displayName.empty()) {
        if (auto* t = gunNameText.get()) t->text = weaponSO.displayName;
        if (auto* t = gunExplanationText.get()) t->text = weaponSO.description;
    }
    // Without a matching entry or a stand there is nothing to turn, so neither coroutine starts
    // and the normal canvas stays visible.
    if (!chosen || !chosen->objectToShow) return;
    auto* player = chosen->objectToShow->gameObject().GetComponent<ObjectShowUIPlayer>();
    // A stand without its player cannot dress the weapon's character: the showcase stays closed.
    if (!player) return;
    const Character* character = CharacterToDress(weaponSO, *player);
    player->ChangeBody(character, isCharacter);
    // The coroutine goes on after this call has returned, when the caller's reference may no
    // longer be valid. It therefore holds shared ownership: of the collected weapon if there is
    // one, else of a copy made here.
    const std::shared_ptr<WeaponSO> weapon =
        collectedWeaponData.weaponSO ? collectedWeaponData.weaponSO : std::make_shared<WeaponSO>(weaponSO);
    StartCoroutine(DressAgain(engine::Ref<ObjectShowUIPlayer>(player), weapon, isCharacter));
    StartCoroutine(OpenShowcase(chosen->objectToShow));
}

engine::Routine ObjectShowOnUI::DressAgain(engine::Ref<ObjectShowUIPlayer> player, std::shared_ptr<WeaponSO> weapon,
                                           bool isCharacter) {
    // The wait lets the stand become active first. ChangeAnimForAllBodies skips animators that are
    // not active and enabled, so a pose set before the opening could be lost.
    co_await engine::WaitForSeconds{0.1f};
    ObjectShowUIPlayer* p = player.get();
    // The stand may have been destroyed during the wait, so the reference is resolved only now.
    if (!p || !weapon) co_return;
    const Character* character = CharacterToDress(*weapon, *p);
    p->ChangeBody(character, isCharacter);
    p->ChangeAnimForAllBodies(weapon->shootingType == YearManager::ShootingType::Throw);
}

void ObjectShowOnUI::ShowObjectOnUI(PetType petType) {
    SetActive(weaponClaimButton, false);
    SetActive(petClaimButton, true);
    if (auto* t = gunNameText.get()) t->text = "NEW PET!";
    if (auto* t = gunExplanationText.get()) t->gameObject().SetActive(false);
    if (auto* panel = panelBackgroundImage.get()) panel->sprite = petBackgroundSprite;
    // Only entries marked as pets count, because a weapon entry also carries a petType, by default
    // Normal. If no entry fits, the loop runs out and the showcase stays closed.
    for (const ObjectToShowProperties& entry : objectsToShow) {
        if (entry.isPet && entry.petType == petType) {
            StartCoroutine(OpenShowcase(entry.objectToShow));
            return;
        }
    }
}

void ObjectShowOnUI::Close() {
    for (const auto& p : showParticles) SetActive(p, false);
    // The turn loops without end, so it has to be stopped here; hiding the camera and canvas does
    // not end it.
    rotation.Kill();
    SetActive(showObjectCamera, false);
    SetActive(showObjectCanvas, false);
    SetActive(normalUICanvas, true);
    showing_ = false;
}

void ObjectShowOnUI::ClaimButton() {
    if (!showing_) return;
    Close();
}

void ObjectShowOnUI::NoThanksButton() {
    if (!showing_) return;
    for (const auto& p : showParticles) SetActive(p, false);
    // Without the redirect flag both blocks are skipped and the decline only closes the showcase.
    if (isPetCollected && isRedirectingToShop) {
        ShopManager::I().OpenShop();
        ShopManager::I().TabClick("Pet");
    }
    if (isWeaponCollected && isRedirectingToShop) {
        ShopManager::I().OpenShop();
        ShopManager::I().TabClick("Weapon");
    }
    Close();
}

engine::Routine ObjectShowOnUI::OpenShowcase(engine::Ref<engine::Transform> shown) {
    showing_ = true;
    SetActive(noThanksButton, false);
    SetActive(shown, true);
    SetActive(showObjectCamera, true);
    SetActive(showObjectCanvas, true);
    SetActive(normalUICanvas, false);
    if (auto* t = shown.get()) {
        // Each showing starts from the same pose, whatever angle the last turn was stopped at.
        t->localRotation = engine::Quaternion::identity();
        // FastBeyond360 is needed because 360 degrees is the same orientation as 0, and the
        // shortest way there would be no movement. With linear easing, 360 degrees in 5 s is a
        // steady 72 degrees per second, and the restart from 0 shows no jump.
        rotation = engine::Tween::LocalRotate(*t, {0, 360, 0}, 5.0f, engine::RotateMode::FastBeyond360)
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1, engine::LoopType::Restart);
    }
    for (const auto& p : showParticles) SetActive(p, true);
    co_await engine::WaitForSeconds{2.0f};
    SetActive(noThanksButton, true);
}

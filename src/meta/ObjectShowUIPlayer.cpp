/*
 * Switches a showcase stand to one character or skin and sets its throwing pose. Models are
 * matched by their character's save name, not by object identity, since the character passed in
 * may belong to the crowd. ChangeBody should run before ChangeAnimForAllBodies, which reaches only
 * animators that are already active.
 */
#include "meta/ObjectShowUIPlayer.h"

#include <string>

#include "evolution/Character.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "platform/Animation.h"

namespace {

std::string SaveNameOf(const Character* c) { return c && c->characterSO ? c->characterSO->GetSaveName() : ""; }

}  // namespace

void ObjectShowUIPlayer::ChangeBody(const Character* collectedChar, bool isCharacter) {
    // Bodies are switched off and on below, and an animator would otherwise lose its state and
    // parameters each time.
    for (const auto& a : bodyAnimators)
        if (auto* animator = a.get()) animator->keepAnimatorStateOnDisable = true;
    Character* fallback = bodyTypes.empty() ? nullptr : bodyTypes.front().get();
    for (const auto& b : bodyTypes)
        if (auto* body = b.get()) body->gameObject().SetActive(false);

    const std::string n = SaveNameOf(collectedChar);
    if (collectedChar && collectedChar->characterSO && collectedChar->characterSO->isMeshBody)
        if (auto* mesh = mainMeshForCharacters.get()) mesh->SetActive(false);

    Character* shown = nullptr;
    if (isCharacter) {
        for (const auto& b : bodyTypes) {
            // The empty-name test keeps a missing character from matching a model that has no
            // characterSO, as both yield "".
            if (b && !n.empty() && SaveNameOf(b.get()) == n) {
                shown = b.get();
                break;
            }
        }
    } else {
        if (auto* mesh = mainMeshForCharacters.get()) mesh->SetActive(false);
        for (const auto& s : skins) {
            if (s && !n.empty() && SaveNameOf(s->character.get()) == n) {
                s->gameObject().SetActive(true);
                return;
            }
        }
    }
    // Reached with no match in either mode; an empty bodyTypes list shows nothing.
    if (!shown) shown = fallback;
    if (shown) shown->gameObject().SetActive(true);
}

void ObjectShowUIPlayer::ChangeAnimForAllBodies(bool isGrenadeAnim) {
    for (const auto& a : bodyAnimators) {
        engine::Animator* animator = a.get();
        if (!animator || !animator->isActiveAndEnabled() || !animator->hasController()) continue;
        animator->SetBool("isGrenade", isGrenadeAnim);
    }
}

#include "pets/PetController.h"

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace {
engine::Transform* ModelRoot(const PetReferenceHolder& holder) {
    return holder.petObjectTransform ? holder.petObjectTransform->parent() : nullptr;
}
}  // namespace

void PetController::DeactivatePets() {
    for (const auto& h : pets)
        if (h)
            if (engine::Transform* root = ModelRoot(*h)) root->gameObject().SetActive(false);
}

void PetController::TurnPetByType(PetType type) {
    const PetReferenceHolder* chosen = nullptr;
    for (const auto& h : pets)
        if (h && h->petType == type) {
            chosen = h.get();
            break;
        }
    DeactivatePets();
    if (!chosen) {
        // Every pet object must carry a holder for each type it can show.
        engine::Debug::LogError(fmt::format("Pet '{}' has no model for pet type {}", name(), static_cast<int>(type)));
        return;
    }
    if (engine::Transform* root = ModelRoot(*chosen)) root->gameObject().SetActive(true);
    petObjectTransform = chosen->petObjectTransform;
}

void PetController::ActivatePet(bool isActive) {
    TurnPetByType(petType);
    isPetActive = isActive;
}

void PetController::Despawn() {
    if (attackRoutine) StopCoroutine(attackRoutine);
    engine::Transform& t = transform();
    engine::Tween::Scale(t, t.localScale * 0.1f, 0.6f);
    StartCoroutine(DestroyAfter(0.62f));
}

engine::Routine PetController::DestroyAfter(float realSeconds) {
    co_await engine::WaitForSecondsRealtime{realSeconds};
    engine::Destroy(gameObject());
}

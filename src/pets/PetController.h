#pragma once
// A pet's brain, as the crowd's spawner drives it: which model is shown, switching the player's own
// pet on, and its exit.
//
// Scene fields: pets (a holder per model), petType, isRedirectingToShop.
#include <memory>
#include <vector>

#include "pets/PetType.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"

// One pet model under a pet object.
class PetReferenceHolder : public engine::Component {
  public:
    PetType petType = PetType::Normal;
    // The model; its parent is the model's root that is switched on and off.
    engine::Ref<engine::Transform> petObjectTransform;
};

class PetController : public engine::Component {
  public:
    std::vector<engine::Ref<PetReferenceHolder>> pets;
    PetType petType = PetType::Normal;
    bool isRedirectingToShop = false;
    engine::Ref<engine::Transform> petObjectTransform;  // the shown model
    bool isPetActive = false;                           // flies with the crowd
    bool isPlayerOwnThis = false;                       // the player's own pet, not a level pick-up
    std::shared_ptr<engine::RoutineState> attackRoutine;

    // Shows the first holder of `type` and hides every other model.
    void TurnPetByType(PetType type);
    void DeactivatePets();
    void ActivatePet(bool isActive);
    // Stops the attack cycle, shrinks the pet over 0.6 s and destroys it 0.62 s (real time) later.
    void Despawn();

  private:
    engine::Routine DestroyAfter(float realSeconds);
};

#pragma once
// Builds the catalogue's data assets and templates from its definitions: the projectiles, the enemies,
// the ally, the damage number, the weapon pick-ups, the crowd body's model of every character and skin
// and its slot of every weapon, and the crowd member, which shows copies of those from its scene's
// shared set.
#include "platform/Template.h"

namespace engine {
class AnimatorController;
}

namespace content {

struct Catalogue;
struct WeaponDef;

void BuildCatalogueAssets(Catalogue& catalogue);

// One crowd member of `catalogue` (the member prefab's builder).
void BuildMember(const Catalogue& catalogue, engine::GameObject& root);

// A weapon lying on the road, bobbing and turning, that hands its weapon to the crowd.
engine::TemplateRef WeaponPickUpTemplate(const Catalogue& catalogue, const WeaponDef& weapon);

// The crowd bodies' animations: idle, run, throw (its speed is "ThrowSpeed" and its release fires the
// throw), shoot, the level-end crouch and death.
std::shared_ptr<const engine::AnimatorController> BodyAnimations();

}  // namespace content

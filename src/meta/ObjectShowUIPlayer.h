#pragma once
// Dresses the character model on a weapon's showcase stand: the model of the weapon's character (or
// its skin) and the throwing pose for thrown weapons.
//
// Scene fields:
//   bodyTypes               character models on the stand; the first is the fallback
//   skins                   skin models, each with its Skin (the Character of the model it replaces)
//   bodyAnimators           the models' animators
//   mainMeshForCharacters   the shared stick-man mesh, hidden for mesh bodies and skins
#include <vector>

#include "platform/Engine.h"

namespace engine {
class Animator;
}
class Character;
class Skin;

class ObjectShowUIPlayer : public engine::Component {
  public:
    std::vector<engine::Ref<Character>> bodyTypes;
    std::vector<engine::Ref<Skin>> skins;
    std::vector<engine::Ref<engine::Animator>> bodyAnimators;
    engine::Ref<engine::GameObject> mainMeshForCharacters;

    // Shows the model of `collectedChar` (none: the fallback), as a character or as a skin.
    void ChangeBody(const Character* collectedChar, bool isCharacter);
    void ChangeAnimForAllBodies(bool isGrenadeAnim);
};

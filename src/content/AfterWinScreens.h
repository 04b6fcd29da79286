#pragma once
// The screens between a won level and the next one: the multiplier screen with its rare-character
// progress, the rare character's claim popup, the reward wheel and the showcase of a collected item.
#include "content/LevelBuilder.h"

namespace engine {
class GameObject;
}
class UIManager;

namespace content {

// The multiplier screen's contents on its panel (`ui.multiplierWinUI`).
void BuildMultiplierScreen(engine::GameObject& canvas, UIManager& ui);
// The rare character's claim popup, wired to the multiplier screen's offer; over the screens before it.
void BuildRareClaimPopup(engine::GameObject& canvas, UIManager& ui);
// The reward wheel's panel and manager, and its open button on the before-start screen.
void BuildSpinnerScreen(engine::GameObject& canvas, UIManager& ui);
// The showcase's own canvas, camera and stands, filled into the scene's ObjectShowOnUI.
void BuildShowcase(LevelParts& parts);

}  // namespace content

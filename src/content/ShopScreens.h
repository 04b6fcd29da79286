#pragma once
// The screens where money and adverts buy progress: the upgrade cards of the before-start screen, the
// shop page with its tabs, cards and display platforms, and the level offer.
#include "platform/Object.h"

namespace engine {
class GameObject;
}
class ShopManager;
class UIManager;
class UpgradeManager;

namespace content {

// The five upgrade cards along the bottom of the before-start screen, wired to `upgrades`.
void BuildUpgradeCards(engine::GameObject& beforeStart, UpgradeManager& upgrades);
// The shop page under `canvas`, filled from the active shop catalogue; its models stand on display
// platforms far below the road, drawn by a camera over the page.
ShopManager& BuildShopScreen(engine::GameObject& canvas);
// The level offer's panel under `canvas` (the UI manager shows it in the LEVEL_OFFER state).
engine::GameObject& BuildOfferScreen(engine::GameObject& canvas);

}  // namespace content

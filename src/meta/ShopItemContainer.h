#pragma once
// One item card of the shop's grid; the grid's cards are reused by every tab.
//
// Scene fields: itemImage, itemBackground (images); notSelectedItemBackground, selectedItemBackground,
// boughtItemBackground (sprite names); silhouetteColor; selectFrame, lockIcon (rectangles);
// itemNameText.
#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

class ShopItemContainer : public engine::Component {
  public:
    engine::Ref<engine::Image> itemImage;
    std::string notSelectedItemBackground, selectedItemBackground, boughtItemBackground;
    engine::Color silhouetteColor{0.1f, 0.1f, 0.12f, 1};
    engine::Ref<engine::RectTransform> selectFrame;
    engine::Ref<engine::Text> itemNameText;
    engine::Ref<engine::Image> itemBackground;
    engine::Ref<engine::RectTransform> lockIcon;
    // The card's colour with each background (the sprites carry no colour of their own).
    engine::Color notSelectedColor{0.22f, 0.24f, 0.32f, 1}, selectedColor{0.95f, 0.75f, 0.2f, 1},
        boughtColor{0.25f, 0.55f, 0.85f, 1};

    void SetLockIconActive(bool isActive) {
        if (auto* r = lockIcon.get()) r->gameObject().SetActive(isActive);
    }
    void SetSelectFrameActive(bool isActive) {
        if (auto* r = selectFrame.get()) r->gameObject().SetActive(isActive);
    }
    void SetSilhouette(bool isSilhouette) {
        if (auto* i = itemImage.get()) i->color = isSilhouette ? silhouetteColor : engine::Color::white();
    }
    void SetBackground(const std::string& sprite) {
        auto* i = itemBackground.get();
        if (!i) return;
        i->sprite = sprite;
        i->color = sprite == selectedItemBackground ? selectedColor
                   : sprite == boughtItemBackground ? boughtColor
                                                    : notSelectedColor;
    }
};

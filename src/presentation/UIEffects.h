#pragma once
// Small components that keep the screens alive: a button that pulses and carries a moving shine, a
// shop model that bobs, a menu decoration that turns, and a pop-up that closes on any tap unless the
// level offer is showing.
//
// Scene fields:
//   ButtonShine                      style, PopupRate, shineImage (Ref<RectTransform>), shineOffset,
//                                    shineSpeed, minDelay, maxDelay
//   SetActiveFalseOnGlobalMouseClick offerUI (Ref<GameObject>), the level offer panel
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace engine {
class RectTransform;
}

class ButtonShine : public engine::Component {
  public:
    enum class AnimationStyle { LinearPopup = 0, BouncePopup = 1 };

    AnimationStyle style = AnimationStyle::LinearPopup;
    float PopupRate = 1;
    engine::Ref<engine::RectTransform> shineImage;
    float shineOffset = 150;
    float shineSpeed = 1.5f;
    float minDelay = 0.4f;
    float maxDelay = 1;

    const engine::Sequence& popup() const { return popup_; }
    const engine::Tween& shinePass() const { return shine_; }

  protected:
    void Start() override;

  private:
    void StartShine();

    engine::Sequence popup_;
    engine::Tween shine_;
};

class ShopObjectAnimation : public engine::Component {
  public:
    float startY = 0;

  protected:
    void Start() override;
};

class RotatingMenuAsset : public engine::Component {
  protected:
    void Update() override;
};

class SetActiveFalseOnGlobalMouseClick : public engine::Component {
  public:
    engine::Ref<engine::GameObject> offerUI;

  protected:
    void Update() override;
};

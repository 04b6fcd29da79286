/*
 * Sets up the motions on start and answers the per-frame ones in Update. The pulse and the bob are
 * looping sequences built once, while the shine is a single pass whose completion handler starts
 * the next one. That chain lets each pass draw a new random delay, which one looping tween would
 * not.
 */
#include "presentation/UIEffects.h"

#include "platform/Input.h"
#include "platform/UI.h"

void ButtonShine::Start() {
    engine::Transform& tr = transform();
    popup_ = engine::Tween::NewSequence();
    if (style == AnimationStyle::BouncePopup) {
        popup_.Append(engine::Tween::Scale(tr, 1.1f, PopupRate))
            .Append(engine::Tween::Scale(tr, 1.0f, PopupRate))
            .Append(engine::Tween::Scale(tr, 1.1f, PopupRate))
            .Append(engine::Tween::Scale(tr, 1.0f, PopupRate))
            .AppendInterval(1.0f);
    } else {
        popup_.Append(engine::Tween::Scale(tr, 1.2f, PopupRate)).Append(engine::Tween::Scale(tr, 1.0f, PopupRate));
    }
    popup_.SetLoops(-1, engine::LoopType::Restart).SetTarget(tr);
    // The strip must wait at the left end before the first pass, since the move names only its
    // target: with an offset of 150 it travels from -150 to 150.
    if (auto* strip = shineImage.get()) strip->transform().localPosition.x = -shineOffset;
    StartShine();
}

void ButtonShine::StartShine() {
    engine::RectTransform* strip = shineImage.get();
    if (!strip) return;
    // The handler runs later, when the button may be gone, so it holds a Ref and tests it instead
    // of capturing `this`.
    const engine::Ref<ButtonShine> self(this);
    shine_ = engine::Tween::LocalMoveX(strip->transform(), shineOffset, shineSpeed)
                 .SetEase(engine::Ease::Linear)
                 .SetDelay(engine::Random::Range(minDelay, maxDelay))
                 .SetTarget(strip->transform())
                 .OnComplete([self] {
                     ButtonShine* button = self.get();
                     if (!button || !button->shineImage) return;
                     engine::Transform& t = button->shineImage->transform();
                     // Without this reset the next pass would start where it ends, and nothing
                     // would move.
                     t.localPosition.x = -button->shineOffset;
                     button->StartShine();
                 });
}

void ShopObjectAnimation::Start() {
    engine::Transform& tr = transform();
    // Both moves aim at absolute heights based on this one reading, so the bob can't drift: from 2
    // it goes to 2.4 and back to 2.
    startY = tr.position().y;
    engine::Sequence bob = engine::Tween::NewSequence();
    bob.Append(engine::Tween::MoveY(tr, startY + 0.4f, 1.5f).SetEase(engine::Ease::OutQuad))
        .Append(engine::Tween::MoveY(tr, startY, 1.5f).SetEase(engine::Ease::OutQuad))
        .SetLoops(-1, engine::LoopType::Restart)
        .SetTarget(tr);
}

void RotatingMenuAsset::Update() {
    // About its own backward axis: a positive turn about -z.
    transform().Rotate(engine::Vector3(0, 0, -20.0f * engine::Time::deltaTime()));
}

void SetActiveFalseOnGlobalMouseClick::Update() {
    if (!engine::Input::Current().PrimaryWentDown()) return;
    const engine::GameObject* offer = offerUI.get();
    // activeInHierarchy also counts hidden parents, so an offer inside a closed panel doesn't
    // block the tap.
    if (offer && offer->activeInHierarchy()) return;
    gameObject().SetActive(false);
}

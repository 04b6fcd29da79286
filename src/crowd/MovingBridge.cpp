/*
 * Starts one endless relative tween when the component starts; nothing here runs per frame.
 */
#include "crowd/MovingBridge.h"

#include "platform/Tween.h"

void MovingBridge::Start() {
    engine::Tween::MoveX(transform(), 12.0f, 2.0f)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

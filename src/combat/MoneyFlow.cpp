/*
 * Loops a slide to local y -1114; being speed-based, 20 is units per second.
 */
#include "combat/MoneyFlow.h"

#include "platform/Tween.h"

void MoneyFlow::Start() {
    engine::Tween::LocalMove(transform(), {0, -1114, 0}, 20)
        .SetSpeedBased()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
}

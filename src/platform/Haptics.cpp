/*
 * Looks the haptics service up through the current Engine, counts each pattern played and hands it
 * to the `onPlayed` listeners.
 */
#include "platform/Haptics.h"

#include <stdexcept>

namespace engine {

const char* HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::SoftImpact:
            return "soft_impact";
    }
    return "unknown";
}

Haptics& Haptics::Current() {
    if (!Engine::HasCurrent()) throw std::logic_error("the haptics service needs a running application (no Engine)");
    return Engine::Current().GetSystem<HapticsSystem>().service();
}

void Haptics::Play(HapticPattern pattern) {
    if (!active_) return;
    // The count goes up first, so a listener that reads it already sees this play.
    ++played_;
    onPlayed.Invoke(pattern);
}

}  // namespace engine

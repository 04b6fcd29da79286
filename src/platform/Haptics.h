#pragma once
// The haptics service: plays vibration patterns while switched on. The game only asks for the soft
// impact; a front end that can vibrate (or show a hint of it) listens to `onPlayed`.
#include "platform/Delegate.h"
#include "platform/Engine.h"

namespace engine {

enum class HapticPattern { SoftImpact };
const char* HapticPatternName(HapticPattern pattern);  // "soft_impact"

class Haptics {
  public:
    // The running application's service; throws std::logic_error without an Engine.
    static Haptics& Current();

    // Plays the pattern, or nothing while haptics are switched off.
    void Play(HapticPattern pattern);
    void PlaySoftImpact() { Play(HapticPattern::SoftImpact); }

    // On at start; the game sets it from the player's setting.
    void SetActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

    Delegate<void(HapticPattern)> onPlayed;
    // Patterns actually played since start (tests and the state dump read it).
    int playedCount() const { return played_; }

  private:
    bool active_ = true;
    int played_ = 0;
};

class HapticsSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Haptics;
    explicit HapticsSystem(Engine&) {}
    Haptics& service() { return service_; }

  private:
    Haptics service_;
};

}  // namespace engine

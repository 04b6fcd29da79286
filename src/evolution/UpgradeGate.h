#pragma once
// A gate that boosts the crowd's fire rate or damage for the rest of the level. The crowd reads
// currentUpgrade and multiplier when it passes; the gate shows its label and amount on its first frame.
//
// Scene fields: every field below.
#include <cstdint>
#include <string>

#include "platform/GameObject.h"

namespace engine {
class Text;
}

class UpgradeGate : public engine::Component {
  public:
    enum class Upgrades : std::int32_t { FireRate = 0, Damage = 1 };

    float multiplier = 0;
    Upgrades currentUpgrade = Upgrades::FireRate;
    engine::Ref<engine::Text> multiplierText;
    engine::Ref<engine::Text> upgradeText;

    // A float the way the gate prints it: the shortest text that reads back as the same value
    // ("1.5", "2", "1E-05").
    static std::string FloatText(float v);

  protected:
    void Start() override;
};

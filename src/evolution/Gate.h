#pragma once
// A gate across the road: it changes the crowd's head count (a math gate) or its year (a time gate,
// counted in days, weeks, months or years). The crowd reads the settings when it passes; the gate
// itself only presents them: its label, the signed value and the colour of its particle wall, set
// once at creation and never changed.
//
// Scene fields: every field below. The trigger volume is a child of the gate's object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace engine {
class ParticleSystem;
class Text;
}  // namespace engine

class Gate : public engine::Component {
  public:
    enum class GateType : std::int32_t { Math = 0, Time = 1 };
    enum class TimeGateType : std::int32_t { Day = 0, Week = 1, Month = 2, Year = 3 };
    enum class MathOperation : std::int32_t { Add = 0, Subtract = 1, Multiply = 2, Divide = 3 };
    enum class YearOperation : std::int32_t { Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Percentage = 4 };
    enum class DayOperation : std::int32_t { Add = 0, Subtract = 1 };

    GateType currentGateType = GateType::Math;
    TimeGateType currentTimeGateType = TimeGateType::Day;
    MathOperation mathOperation = MathOperation::Add;
    // Used when the unit is Year.
    YearOperation yearOperation = YearOperation::Add;
    // Used when the unit is Day, Week or Month.
    DayOperation dayOperation = DayOperation::Add;
    // In the gate's own unit: heads, days, weeks, months, years or percent.
    std::int32_t value = 0;

    engine::Ref<engine::Text> gateValueText;
    engine::Ref<engine::Text> gateTypeText;
    engine::Ref<engine::ParticleSystem> gradientWall;
    engine::Color colorPositive;  // a gate that helps the crowd
    engine::Color colorNegative;  // a gate that hurts it
    // Decorative; only the first is switched on.
    std::vector<engine::Ref<engine::GameObject>> gateSmallParticles;

    // The pass answered on screen: the gate's value, standing where it stood, swells, rises and fades
    // in half a second (the gate itself is hidden as it is passed). Nothing without a value text.
    void PopValue();
    static constexpr float kPopSeconds = 0.5f;
    // The same answer for any gate's label (an upgrade gate's amount): a copy of `label` where it
    // stands, which swells, rises and fades, then goes. Nothing for a hidden label.
    static void PopLabel(const engine::Text& label);

  protected:
    void Awake() override { SetGateText(); }

  private:
    void SetGateText();
    void GetMathOperation();
    void GetYearOperation();
    void ShowValue(const char* sign, engine::Color colour);
};

/*
 * Turns a gate's type, operation and value into a unit label, a signed number and a colour, and
 * plays a pop effect on a label. SetGateText is the way in: it branches on the gate type, and both
 * branches end in ShowValue, which writes the number and tints the wall. The pop works on a
 * temporary copy, so the gate's own label is never moved or faded. Nothing here applies the
 * operation; the code only displays it.
 */
#include "evolution/Gate.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace {

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.get()) t->SetText(std::move(value));
}

}  // namespace

void Gate::SetGateText() {
    if (currentGateType == GateType::Time) {
        switch (currentTimeGateType) {
            case TimeGateType::Day:
                SetText(gateTypeText, "天数");
                break;
            case TimeGateType::Week:
                SetText(gateTypeText, "WEEKS");
                break;
            case TimeGateType::Month:
                SetText(gateTypeText, "月份");
                break;
            case TimeGateType::Year:
                SetText(gateTypeText, "年份");
                break;
        }
        GetYearOperation();
    } else if (currentGateType == GateType::Math) {
        GetMathOperation();
    }
    // A gate type outside the enumeration shows nothing.
}

void Gate::GetMathOperation() {
    SetText(gateTypeText, "队友");
    // The operation alone decides the colour here, whatever the sign of the value.
    switch (mathOperation) {
        case MathOperation::Add:
            ShowValue("+", colorPositive);
            break;
        case MathOperation::Subtract:
            ShowValue("-", colorNegative);
            break;
        case MathOperation::Multiply:
            ShowValue("x", colorPositive);
            break;
        case MathOperation::Divide:
            ShowValue("÷", colorNegative);
            break;
            // An operation outside the enumeration keeps only the label.
    }
}

void Gate::GetYearOperation() {
    // Only a year gate reads yearOperation. Days, weeks and months share dayOperation, so a week
    // gate shows plus or minus even if yearOperation is set to Multiply.
    if (currentTimeGateType == TimeGateType::Year) {
        switch (yearOperation) {
            case YearOperation::Add:
                ShowValue("+", colorPositive);
                break;
            case YearOperation::Subtract:
                ShowValue("-", colorNegative);
                break;
            case YearOperation::Multiply:
                ShowValue("x", colorPositive);
                break;
            case YearOperation::Divide:
                ShowValue("÷", colorNegative);
                break;
            case YearOperation::Percentage:
                // A percentage has no direction of its own, so its colour follows the value: -10
                // is negative, while 0 and above count as positive.
                ShowValue("%", value < 0 ? colorNegative : colorPositive);
                break;
        }
        return;
    }
    switch (dayOperation) {
        case DayOperation::Add:
            ShowValue("+", colorPositive);
            break;
        case DayOperation::Subtract:
            ShowValue("-", colorNegative);
            break;
    }
}

void Gate::ShowValue(const char* sign, engine::Color colour) {
    // Missing scene pieces are skipped rather than reached through.
    if (!gateSmallParticles.empty())
        if (engine::GameObject* particles = gateSmallParticles.front().get()) particles->SetActive(true);
    if (engine::ParticleSystem* wall = gradientWall.get()) wall->main().startColor = colour;
    // The sign always comes first, also before a negative value: "+-5", "%-10".
    SetText(gateValueText, std::string(sign) + std::to_string(value));
}

void Gate::PopValue() {
    if (const engine::Text* shown = gateValueText.get()) PopLabel(*shown);
}

void Gate::PopLabel(const engine::Text& label) {
    const engine::Text* shown = &label;
    // A hidden label gets no pop, so no copy appears where nothing was visible.
    if (!shown->gameObject().activeInHierarchy()) return;
    engine::Transform& from = shown->gameObject().transform();
    engine::GameObject& pop = engine::CreateGameObject("GatePop");
    engine::Transform& t = pop.transform();
    t.SetPosition(from.position());
    t.SetRotation(from.rotation());
    auto& rect = engine::RectTransform::Of(pop);
    rect.SetSizeDelta(const_cast<engine::Text*>(shown)->rectTransform().rect().size());
    auto& text = pop.AddComponent<engine::Text>();
    // The text is copied as it reads now, so a later change to the gate's value does not alter a
    // pop already running.
    text.text = shown->text;
    text.fontSize = shown->fontSize;
    text.color = shown->color;
    // The copy is decoration and must not catch touches meant for what lies behind it.
    text.raycastTarget = false;

    // The tween callbacks run after this function returns, when the copy may already be gone, so
    // they hold checked references.
    const engine::Ref<engine::GameObject> popRef(pop);
    const engine::Ref<engine::Text> textRef(text);
    engine::Tween::Scale(t, 1.8f, kPopSeconds);
    engine::Tween::MoveY(t, t.position().y + 1.2f, kPopSeconds);
    // Growth, rise and fade all last kPopSeconds, so the copy is fully transparent when the fade's
    // completion destroys it.
    engine::Tween::Fade(
        &text, [textRef] { return textRef ? textRef->color : engine::Color{}; },
        [textRef](engine::Color c) {
            if (auto* tx = textRef.get()) tx->color = c;
        },
        0.0f, kPopSeconds)
        .OnComplete([popRef] {
            if (auto* p = popRef.get()) engine::Destroy(*p);
        });
}

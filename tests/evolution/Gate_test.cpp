// How gates present themselves: label, signed value, wall colour and small particles, once at
// creation; upgrade gates on their first frame.
#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>
#include <string>

#include "EvolutionFixture.h"
#include "evolution/Gate.h"
#include "evolution/UpgradeGate.h"
#include "platform/Particles.h"
#include "platform/UI.h"

namespace {

// The three colours differ from each other, so a wall still in kWallBefore proves that the gate
// never painted it.
const engine::Color kPositive{0, 0.8f, 0.2f, 1};
const engine::Color kNegative{0.9f, 0.1f, 0.1f, 1};
const engine::Color kWallBefore{0.3f, 0.3f, 0.3f, 1};

// One row of the table: the first four fields are set on a gate before it wakes, the last three
// are what it must then show. Label and value are expected separately, because a gate with an
// unknown operation still shows its label.
struct GateCase {
    Gate::GateType type;
    Gate::TimeGateType unit;
    // Kept as a plain int so that a row can hold a number that no enumerator has, such as
    // kBadOperation.
    int operation;  // the math, year or day operation, by the gate's kind
    int value;
    std::string label;
    std::string valueText;  // empty: no value shown, no particles, wall untouched
    // Compared only when valueText is not empty; rows without a value carry false as a filler.
    bool positive;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GateCase. A failing row is then printed by its texts instead of as raw bytes.
void PrintTo(const GateCase& c, std::ostream* os) { *os << std::quoted(c.label) << " " << std::quoted(c.valueText); }

// Non-owning pointers to the pieces of a gate, kept so that a test can look at them after the gate
// has woken.
struct GateParts {
    Gate* gate = nullptr;
    engine::Text* valueText = nullptr;
    engine::Text* typeText = nullptr;
    engine::ParticleSystem* wall = nullptr;
    engine::GameObject* particles = nullptr;
};

class GateTest : public evotest::EvolutionTest, public testing::WithParamInterface<GateCase> {
  protected:
    // Builds a gate with all its scene pieces inside the fill callback. The gate presents itself
    // while it is being created, so a field set after Place returns would come too late to show.
    GateParts MakeGate(const GateCase& c) {
        GateParts parts;
        parts.gate = &Place<Gate>("Gate", [&](Gate& g) {
            g.currentGateType = c.type;
            g.currentTimeGateType = c.unit;
            // The same number goes into all three operation fields, and the gate picks one by its
            // type and unit. Number 4 with a value of 20 therefore gives "%20" on a year gate,
            // while a month gate reads 4 as a day operation and shows no value.
            g.mathOperation = static_cast<Gate::MathOperation>(c.operation);
            g.yearOperation = static_cast<Gate::YearOperation>(c.operation);
            g.dayOperation = static_cast<Gate::DayOperation>(c.operation);
            g.value = c.value;
            g.colorPositive = kPositive;
            g.colorNegative = kNegative;
            auto child = [&](const char* name) -> engine::GameObject& {
                engine::GameObject& go = engine::CreateGameObject(name);
                go.transform().SetParent(&g.transform(), false);
                return go;
            };
            parts.valueText = &child("Value").AddComponent<engine::Text>();
            parts.typeText = &child("Type").AddComponent<engine::Text>();
            parts.wall = &child("Wall").AddComponent<engine::ParticleSystem>();
            parts.wall->main().startColor = kWallBefore;
            parts.particles = &child("Sparks");
            // Starts hidden, so if it is active later the gate must have switched it on.
            parts.particles->SetActive(false);
            // A second, hidden list entry, which would reveal a gate that switches on the whole
            // list.
            engine::GameObject& unused = child("Unused");
            unused.SetActive(false);
            g.gateValueText = parts.valueText;
            g.gateTypeText = parts.typeText;
            g.gradientWall = parts.wall;
            g.gateSmallParticles = {parts.particles, &unused};
        });
        return parts;
    }
};

// No frame is stepped between MakeGate and the checks, so the whole presentation must be finished
// when Place returns.
TEST_P(GateTest, PresentsItsLabelSignedValueAndColour) {
    const GateCase c = GetParam();
    const GateParts p = MakeGate(c);
    EXPECT_EQ(p.typeText->text, c.label);
    EXPECT_EQ(p.valueText->text, c.valueText);
    if (c.valueText.empty()) {
        EXPECT_FALSE(p.particles->activeSelf());
        EXPECT_EQ(p.wall->main().startColor, kWallBefore);
    } else {
        EXPECT_TRUE(p.particles->activeSelf());
        EXPECT_EQ(p.wall->main().startColor, c.positive ? kPositive : kNegative);
    }
    EXPECT_FALSE(p.gate->gateSmallParticles[1]->activeSelf()) << "only the first small particles are used";
}

using GT = Gate::GateType;
using TU = Gate::TimeGateType;
// Lies beyond the operations 0 to 4 that the other rows use.
constexpr int kBadOperation = 9;

// The colour follows the operation and not the sign of the value: operations 0 and 2 are positive,
// 1 and 3 negative, so "+-5" keeps the positive colour. Only the percentage looks at its value,
// where 20 and 0 are positive and -10 is negative.
INSTANTIATE_TEST_SUITE_P(Table, GateTest,
                         testing::Values(
                             // Math gates.
                             GateCase{GT::Math, TU::Day, 0, 15, "队友", "+15", true},
                             GateCase{GT::Math, TU::Year, 1, 15, "队友", "-15", false},
                             GateCase{GT::Math, TU::Day, 2, 2, "队友", "x2", true},
                             GateCase{GT::Math, TU::Day, 3, 3, "队友", "÷3", false},
                             GateCase{GT::Math, TU::Day, kBadOperation, 3, "队友", "", false},
                             // Time gates counted in days, weeks and months use the day operation.
                             GateCase{GT::Time, TU::Day, 0, 730, "天数", "+730", true},
                             GateCase{GT::Time, TU::Week, 1, 3, "WEEKS", "-3", false},
                             GateCase{GT::Time, TU::Month, 0, 5, "月份", "+5", true},
                             GateCase{GT::Time, TU::Month, 4, 5, "月份", "", false},  // Percentage is no day operation
                             // Year gates use the year operation; the sign always comes first.
                             GateCase{GT::Time, TU::Year, 0, 50, "年份", "+50", true},
                             GateCase{GT::Time, TU::Year, 0, -5, "年份", "+-5", true},
                             GateCase{GT::Time, TU::Year, 1, 50, "年份", "-50", false},
                             GateCase{GT::Time, TU::Year, 2, 2, "年份", "x2", true},
                             GateCase{GT::Time, TU::Year, 3, 2, "年份", "÷2", false},
                             GateCase{GT::Time, TU::Year, 4, 20, "年份", "%20", true},
                             GateCase{GT::Time, TU::Year, 4, 0, "年份", "%0", true},
                             GateCase{GT::Time, TU::Year, 4, -10, "年份", "%-10", false},
                             GateCase{GT::Time, TU::Year, kBadOperation, 10, "年份", "", false},
                             // Outside the enumerations: an unknown gate type shows nothing at all.
                             GateCase{static_cast<GT>(5), TU::Year, 0, 10, "", "", false}));

// A plain TEST_F on the parameterised fixture: there is no row here, so the body must not call
// GetParam.
TEST_F(GateTest, AGateWithoutItsScenePiecesStillShowsWhatItHas) {
    engine::Text* label = nullptr;
    Place<Gate>("Bare", [&](Gate& g) {
        g.currentGateType = Gate::GateType::Time;
        g.currentTimeGateType = Gate::TimeGateType::Year;
        // A valid operation, so the gate does have a value to present but no text, wall or
        // particles to present it with. It must pass over those and still write the label.
        g.yearOperation = Gate::YearOperation::Multiply;
        label = &g.gameObject().AddComponent<engine::Text>();
        g.gateTypeText = label;
    });
    EXPECT_EQ(label->text, "年份");
}

class UpgradeGateTest : public evotest::EvolutionTest {
  protected:
    struct Parts {
        engine::Text* multiplier;
        engine::Text* label;
    };
    // Both texts start as "before", which makes a text the gate has not written distinguishable
    // from one it wrote as empty.
    Parts MakeGate(UpgradeGate::Upgrades kind, float amount) {
        Parts p{};
        Place<UpgradeGate>("UpgradeGate", [&](UpgradeGate& g) {
            g.currentUpgrade = kind;
            g.multiplier = amount;
            p.multiplier = &g.gameObject().AddComponent<engine::Text>();
            engine::GameObject& child = engine::CreateGameObject("Label");
            child.transform().SetParent(&g.transform(), false);
            p.label = &child.AddComponent<engine::Text>();
            p.multiplier->text = "before";
            p.label->text = "before";
            g.multiplierText = p.multiplier;
            g.upgradeText = p.label;
        });
        return p;
    }
};

TEST_F(UpgradeGateTest, ShowsTheAmountAndLabelOnItsFirstFrame) {
    const Parts rate = MakeGate(UpgradeGate::Upgrades::FireRate, 1.5f);
    const Parts damage = MakeGate(UpgradeGate::Upgrades::Damage, 2.0f);
    // A kind for which the gate writes neither text, so both keep "before" even after the frame.
    const Parts other = MakeGate(static_cast<UpgradeGate::Upgrades>(2), 3.0f);
    EXPECT_EQ(rate.multiplier->text, "before");
    // One step serves all three gates. A fire rate of 1.5 is shown as a factor, "x1.5", and a
    // damage of 2.0 as an addition, "+2".
    app.Step(1.0f / 60);
    EXPECT_EQ(rate.multiplier->text, "x1.5");
    EXPECT_EQ(rate.label->text, "FIRE RATE");
    EXPECT_EQ(damage.multiplier->text, "+2");
    EXPECT_EQ(damage.label->text, "DAMAGE");
    EXPECT_EQ(other.multiplier->text, "before");
    EXPECT_EQ(other.label->text, "before");
}

// FloatText is static, so no engine is needed. The float nearest to 0.1 is not exactly 0.1 but
// must still print as "0.1", whole numbers lose their decimal point, and 1e-5 takes a capital E
// with the exponent padded to two digits.
TEST(UpgradeGateText, FloatsInTheirShortestForm) {
    EXPECT_EQ(UpgradeGate::FloatText(1.5f), "1.5");
    EXPECT_EQ(UpgradeGate::FloatText(2.0f), "2");
    EXPECT_EQ(UpgradeGate::FloatText(0.1f), "0.1");
    EXPECT_EQ(UpgradeGate::FloatText(1.25f), "1.25");
    EXPECT_EQ(UpgradeGate::FloatText(-0.5f), "-0.5");
    EXPECT_EQ(UpgradeGate::FloatText(1e-5f), "1E-05");
}

}  // namespace

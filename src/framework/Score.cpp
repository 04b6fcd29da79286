#include "framework/Score.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/UI.h"
#include "save/SaveKeys.h"

namespace {

// Digits in threes: 999,999.
std::string Grouped(long long whole) {
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return (whole < 0 ? "-" : "") + digits;
}

// One decimal at most, none when it is 0: 12.3, 10.
std::string Short(double v) {
    const double tenths = std::floor(v * 10.0) / 10.0;
    return tenths == std::floor(tenths) ? fmt::format("{}", static_cast<long long>(tenths))
                                        : fmt::format("{:.1f}", tenths);
}

}  // namespace

std::string Score::MoneyText(float money) {
    if (!std::isfinite(money) || money != std::trunc(money) || std::fabs(money) >= 1e15f)
        return fmt::format("{}", money);
    const auto whole = static_cast<long long>(money);
    const long long size = whole < 0 ? -whole : whole;
    const std::string sign = whole < 0 ? "-" : "";
    // Read at a glance on a phone: grouped below a million, then millions and billions cut to a tenth.
    if (size < 1000000) return Grouped(whole);
    if (size < 1000000000) return sign + Short(static_cast<double>(size) / 1e6) + "M";
    return sign + Short(static_cast<double>(size) / 1e9) + "B";
}

float Score::IncreaseScore(int amount) {
    score += static_cast<float>(amount);
    scoreInLevel += static_cast<float>(amount);
    return UpdateScore();
}

float Score::DecreaseScore(int amount) {
    score -= static_cast<float>(amount);
    return UpdateScore();
}

float Score::UpdateScore() {
    if (auto* t = scoreText.get()) t->text = MoneyText(score);
    return score;
}

void Score::AddMoney() {
    score += 10000000.0f;
    scoreInLevel += 10000000.0f;
    UpdateScore();
}

void Score::Start() {
    scoreInLevel = 0;
    if (auto* t = levelText.get()) t->text = fmt::format("关卡 {}", Save::Load(Save::Keys::levelCount));
    score = Save::Load(Save::Keys::money);
    loaded_ = true;
    UpdateScore();
    saveMoneyRoutine = StartCoroutine(SaveMoney());
}

engine::Routine Score::SaveMoney() {
    for (;;) {
        Save::Store(Save::Keys::money, score);
        co_await engine::WaitForSecondsRealtime{10.0f};
    }
}

void Score::StopAndSave() {
    if (saveMoneyRoutine) StopCoroutine(saveMoneyRoutine);
    saveMoneyRoutine.reset();
    // A counter that never reached its first frame never read the money: saving
    // it would wipe it.
    if (loaded_) Save::Store(Save::Keys::money, score);
}

// The panel this counter sits on is hidden by some screens (the shop), and hiding ends the
// routine: the save must outlive every such visit, so it is started again when the panel comes back,
// and the money is kept when it goes.
void Score::OnEnable() {
    if (loaded_ && !(saveMoneyRoutine && saveMoneyRoutine->IsRunning())) saveMoneyRoutine = StartCoroutine(SaveMoney());
}

void Score::OnDisable() {
    if (loaded_) Save::Store(Save::Keys::money, score);
}

void Score::OnDestroy() { StopAndSave(); }

void Score::OnApplicationQuit() { StopAndSave(); }

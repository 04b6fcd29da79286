#include "framework/Score.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/UI.h"
#include "save/SaveKeys.h"

std::string Score::MoneyText(float money) {
    if (std::isfinite(money) && money == std::trunc(money) && std::fabs(money) < 1e15f)
        return fmt::format("{}", static_cast<long long>(money));
    return fmt::format("{}", money);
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

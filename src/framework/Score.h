#pragma once
// The money counter behind the money panel: the player's money, the money
// earned in this level, the level label, and the money kept in the save store
// (every 10 seconds of real time, and when the counter goes away or the
// application quits).
//
// Scene fields:
//   scoreText, levelText   Ref<engine::Text>, the money and the level label
//   scoreImgTr             Ref<engine::Transform>, the money icon (target
//                          of flying coins)
#include <memory>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace engine {
class Text;
}

class Score final : public engine::Component {
  public:
    float score = 0;
    float scoreInLevel = 0;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Transform> scoreImgTr;
    std::shared_ptr<engine::RoutineState> saveMoneyRoutine;

    float IncreaseScore(int amount);
    // No lower bound: callers check UIManager::CanPay first.
    float DecreaseScore(int amount);
    float UpdateScore();
    // Test aid: ten million more.
    void AddMoney();
    engine::Routine SaveMoney();

    // The money as the counter shows it: whole amounts grouped in threes below a million (12,345), then
    // in millions and billions cut to a tenth (12.3M, 10M, 2B); fractions as they are.
    static std::string MoneyText(float money);

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

  private:
    void StopAndSave();
    bool loaded_ = false;  // the saved money has been read
};

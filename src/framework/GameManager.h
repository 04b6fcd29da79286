#pragma once
#include <functional>

#include "framework/ManagerBase.h"
#include "platform/Routine.h"

enum class GameState { INIT = 0 };

class GameManager final : public ManagerBase<GameManager, GameState> {
  public:
    void Reset() { SetState(GameState::INIT); }
    // Runs `action` once after `waitSec` seconds of game time (it waits while the game is paused).
    void InvokeDelegate(std::function<void()> action, float waitSec);

  protected:
    void Awake() override { SetState(GameState::INIT); }

  private:
    engine::Routine ExecuteAction(std::function<void()> action, float waitSec);
};

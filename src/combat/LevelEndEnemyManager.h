#pragma once
// The level-end formation: the list of living formation enemies, their start and stop, and the win
// check once the crowd has arrived.
//
// Scene fields: confetti (win effect, inactive until the win).
#include <memory>
#include <vector>

#include "framework/Singleton.h"
#include "platform/Routine.h"

class EnemyBase;
class GameControl;

class LevelEndEnemyManager : public utility::singleton::Singleton<LevelEndEnemyManager> {
  public:
    engine::Ref<engine::GameObject> confetti;
    // The living enemies of the formation; a dying enemy removes itself.
    std::vector<engine::Ref<EnemyBase>> enemies;
    engine::Ref<GameControl> gc;

    void StartMove();
    void StopMove();
    // Checks at once and then every physics step; wins when no enemy is left. Started once per level.
    void StartCheckForWin();
    void OnWin();

  protected:
    void Start() override;

  private:
    engine::Routine CheckForWin();
    engine::Routine HideConfetti();
    std::shared_ptr<engine::RoutineState> winCheck_;
};

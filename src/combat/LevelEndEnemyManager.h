#pragma once
// The formation at the end of the road: a basic block, a boss block and a rare block of enemies, each
// laid out from a count text "C/R" (C columns across the road, R rows along it), and the win check once
// the crowd has arrived. The texts come from the remote configuration's entry for the level, else from
// the scene's defaults.
//
// Scene fields: the three offsets (distance along the manager's forward axis of each block's first row),
// the three enemy templates, confetti (the win effect, inactive until the win), the three default texts,
// and the finish area's size: maxColumns across the road and areaDepth along it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Singleton.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Template.h"

class EnemyBase;
class GameControl;
class RemoteConfigData;

class LevelEndEnemyManager final : public utility::singleton::Singleton<LevelEndEnemyManager> {
  public:
    float basicEnemyPosOffset = 0;
    float bossEnemyPosOffset = 0;
    float rareEnemyPosOffset = 0;
    engine::TemplateRef basicEnemyPrefab;
    engine::TemplateRef bossEnemyPrefab;
    engine::TemplateRef rareEnemyPrefab;
    engine::Ref<engine::GameObject> confetti;
    std::string defaultBasicEnemyCounts = "1/2";
    std::string defaultBigEnemyCounts = "1/1";
    std::string defaultRareEnemyCounts = "0/1";
    engine::Vector2 basicEnemyMatrix;  // x columns, y rows
    engine::Vector2 bossEnemyMatrix;
    engine::Vector2 rareEnemyMatrix;
    engine::Ref<RemoteConfigData> remoteConfigData;
    int levelNumber = 0;
    // The living enemies of the formation; a dying enemy removes itself.
    std::vector<engine::Ref<EnemyBase>> enemies;
    engine::Ref<GameControl> gc;

    // What the finish area holds: columns stand 8 / (C + 1) apart across the road, so more than this
    // many would stand inside each other; rows stand 2 apart, and a block's last row stays within
    // areaDepth of the manager. A remote text asking for more is trimmed to it (and says so in the log).
    int maxColumns = 8;
    float areaDepth = 40;

    // "C/R" as (C, R); anything that does not parse counts as 0 (see the .cpp for the exact rules).
    static engine::Vector2 GetMatrixFromString(std::string_view text);
    // Columns spread evenly over -4..4 with the ends left free.
    static float GetXLocalPosition(int count, int index);

    void SpawnEnemies();
    void StartMove();
    void StopMove();
    // Checks at once and then every physics step; wins when no enemy is left. Started once per level.
    void StartCheckForWin();
    void OnWin();

  protected:
    void Start() override;

  private:
    void Spawn(const engine::TemplateRef& prefab, float offset, engine::Vector2 matrix);
    engine::Vector2 Bounded(engine::Vector2 matrix, float offset, const char* block) const;
    // A formation enemy that has run this far past the crowd's rearmost member without touching one
    // would run on for ever and the level would never end.
    static constexpr float kPassedBy = 3.0f;
    void StopPassers();
    engine::Routine CheckForWin();
    engine::Routine HideConfetti();
    std::shared_ptr<engine::RoutineState> winCheck_;
};

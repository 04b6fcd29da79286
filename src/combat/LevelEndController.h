#pragma once
// The level-end spots where the crowd members stand, and two waits the crowd and the bodies read.
//
// Scene fields: levelEndPosArray (spot i for member i), bossLevelEndPosArray, levelEndFireWaitTime,
// waitTimeBeforeShoot.
#include <vector>

#include "framework/Singleton.h"

class LevelEndController final : public utility::singleton::Singleton<LevelEndController> {
  public:
    std::vector<engine::Ref<engine::Transform>> levelEndPosArray;
    std::vector<engine::Ref<engine::Transform>> bossLevelEndPosArray;
    float levelEndFireWaitTime = 1.0f;  // a body's shot interval at the level end
    float waitTimeBeforeShoot = 1.0f;   // the crowd's pause before fire resumes at the level end
};

#pragma once
// The hand-over scene's component: at creation it loads the level scene saved
// under "sceneToLoad" (default 2), so a restart resumes the player's level.
//
// Scene fields: none.
#include "platform/Engine.h"

class LevelHandler : public engine::Component {
  protected:
    void Awake() override;
};

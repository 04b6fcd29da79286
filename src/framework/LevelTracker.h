#pragma once
// One per loaded level scene (made by StartScene); marks the scene's life in
// the log.
//
// Scene fields: none.
#include "platform/Engine.h"

class LevelTracker : public engine::Component {
  protected:
    void Start() override;
    void OnDestroy() override;
};

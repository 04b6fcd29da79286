#pragma once
// A bridge that slides 12 units along world x and back, forever.
//
// Scene fields: none.
#include "platform/Engine.h"

class MovingBridge : public engine::Component {
  protected:
    void Start() override;
};

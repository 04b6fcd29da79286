#pragma once
// The gap of a moving bridge: a crowd body that runs into it dies and falls.
//
// Scene fields: none. Needs a trigger collider.
#include "platform/Engine.h"

namespace engine {
class Collider;
}

class BridgeTrigger : public engine::Component {
  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

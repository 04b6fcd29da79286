#pragma once
// A decoration: a stream of coins that runs down forever.
#include "platform/GameObject.h"

class MoneyFlow : public engine::Component {
  protected:
    void Start() override;
};

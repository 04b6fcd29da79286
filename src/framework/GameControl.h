#pragma once
// Control of one level from before-start to win or loss. The scene-loaded chain reaches BeforeStart.
#include "framework/Singleton.h"

class GameControl : public utility::singleton::Singleton<GameControl> {
public:
    // Repeatable: every enabled state manager calls it on every scene load.
    void BeforeStart();
    int beforeStartCalls() const { return beforeStartCalls_; }

private:
    int beforeStartCalls_ = 0;
};

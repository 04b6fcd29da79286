#include "framework/GameControl.h"

void GameControl::BeforeStart() { ++beforeStartCalls_; }

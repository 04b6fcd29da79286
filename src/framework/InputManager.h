#pragma once
#include "framework/ManagerBase.h"

enum class InputState { INIT = 0 };

// The joystick read-out is added with the runner's steering.
class InputManager : public ManagerBase<InputManager, InputState> {};

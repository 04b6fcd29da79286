#pragma once
// A play script's target in the window: the commands act on the game as they do headless, and every
// frame the script advances is also shown.
#include <functional>
#include <memory>

#include "app/Script.h"

namespace engine {
class Engine;
}

namespace app {

// `frame` runs one frame of 1/60 s (step, draw, show); it returns false once the window has closed,
// which ends the script as a quit would.
std::unique_ptr<ScriptTarget> MakeWindowScriptTarget(engine::Engine& e, std::function<bool()> frame);

}  // namespace app

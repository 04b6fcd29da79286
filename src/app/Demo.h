#pragma once
// What `eracrowd` with no arguments does until the window front end arrives: one level played
// headless in a throw-away data folder, each step and the game's log printed as it happens.
#include <ostream>

namespace app {

int RunDemo(std::ostream& out, std::ostream& err);

}  // namespace app

#pragma once
// `eracrowd demo`: one level played headless in a throw-away data folder, each step and the game's
// log printed as it happens.
#include <ostream>

namespace app {

int RunDemo(std::ostream& out, std::ostream& err);

}  // namespace app

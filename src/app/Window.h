#pragma once
// The game in a window: the same start-up and game as headless, on the wall clock, drawn by the
// window front end, played with the mouse (finger 0) or touches. With --script the window plays the
// script instead of a person (on the script's simulated 60 frames a second) and can leave a PNG of
// the last frame.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app {

struct WindowOptions {
    int width = 540;  // a phone held upright
    int height = 960;
    std::optional<std::string> screenshot;
    bool stats = false;
};

// Status when no window can be opened (no display, no OpenGL 3.3, no font).
inline constexpr int kNoDisplayStatus = 3;

// Takes the window's own flags (--window WxH, --screenshot FILE, --stats) out of `args` and leaves
// the rest. Throws UsageError.
WindowOptions TakeWindowOptions(std::vector<std::string>& args);

// Runs the game in a window until it quits (the window closed, or the game quit itself) or the
// script ends. Returns the exit status: 0, 1 (a failure), 2 (a script error), kNoDisplayStatus.
int RunWindow(const PlayOptions& play, const WindowOptions& window, std::ostream& out, std::ostream& err);

}  // namespace app

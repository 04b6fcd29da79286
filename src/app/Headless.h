#pragma once
// The game with no window, on a simulated clock of 60 frames a second, driven by a play script.
#include <ostream>
#include <string>

#include "app/CommandLine.h"

namespace app {

// Runs `eracrowd play --headless ...`; returns the exit status (0 done, 2 script error, 1 any other
// failure). Dumps and button lists go to `out`, messages to `err`.
int RunHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err);

// The same with the script given as text (`origin` names it in messages); `echo` prints each command
// to `out` before it runs.
int RunHeadlessScript(const PlayOptions& options, const std::string& scriptText, const std::string& origin,
                      std::ostream& out, std::ostream& err, bool echo = false);

}  // namespace app

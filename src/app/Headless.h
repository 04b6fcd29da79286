#pragma once
// The game with no window, on a simulated clock of 60 frames a second, driven by a play script.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "platform/Engine.h"

namespace app {

// One frame of 1/60 s: the headless runner's is engine.Step; the window also polls, draws and swaps.
using FrameStep = std::function<void(engine::Engine&, float dt)>;

// The script commands played on a running game: the same commands and the same dump for every front
// end, each with its own frame step (none: engine.Step).
std::unique_ptr<ScriptTarget> MakeScriptTarget(engine::Engine& engine, FrameStep step = {});

// Runs `eracrowd play --headless ...`; returns the exit status (0 done, 2 script error, 1 any other
// failure). Dumps and button lists go to `out`, messages to `err`.
int RunHeadless(const PlayOptions& options, std::ostream& out, std::ostream& err);

// The same with the script given as text (`origin` names it in messages); `echo` prints each command
// to `out` before it runs.
int RunHeadlessScript(const PlayOptions& options, const std::string& scriptText, const std::string& origin,
                      std::ostream& out, std::ostream& err, bool echo = false);

}  // namespace app

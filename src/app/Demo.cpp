/*
 * Plays a built-in script through the headless runner in a temporary data folder and returns the
 * runner's status.
 */
#include "app/Demo.h"

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "platform/Debug.h"
#include "platform/Files.h"

namespace app {
namespace {

// The closing quit matters: without it RunHeadlessScript ends the process itself, and RunDemo
// would neither remove its folder nor return.
constexpr const char* kDemoScript = R"(# A fresh player's first level.
wait 0.5          # the start-up chain: start scene, hand-over, the first level
dump
buttons
tap               # the tap that starts the run
wait 3
dump
debug win         # the level-end formation falls (a test aid of the headless runner)
wait 3
dump
buttons
click NextLevelButton
wait 0.5
dump
quit
)";

}  // namespace

int RunDemo(std::ostream& out, std::ostream& err) {
    // Never the player's own progress: a fresh folder, removed afterwards.
    const engine::ScopedTempDir dir("eracrowd-demo");
    out << "eracrowd demo: one level played headless; the game's log goes to standard error.\n"
        << "(Play your own: eracrowd play --headless --script FILE; see docs/scripting.md.)\n\n";
    PlayOptions options;
    options.headless = true;
    options.dataDir = dir.path().string();
    // Echo is on only around the run; the last argument below also prints each command before it
    // runs.
    engine::Debug::SetEcho(true);
    const int status = RunHeadlessScript(options, kDemoScript, "demo", out, err, true);
    engine::Debug::SetEcho(false);
    return status;
}

}  // namespace app

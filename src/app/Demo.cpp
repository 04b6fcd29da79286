#include "app/Demo.h"

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "platform/Debug.h"

namespace app {
namespace {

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
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("eracrowd-demo-" + std::to_string(getpid()) + "-" + std::to_string(stamp));
    out << "eracrowd demo: one level played headless; the game's log goes to standard error.\n"
        << "(Play your own: eracrowd play --headless --script FILE; see docs/scripting.md.)\n\n";
    PlayOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    engine::Debug::SetEcho(true);
    const int status = RunHeadlessScript(options, kDemoScript, "demo", out, err, true);
    engine::Debug::SetEcho(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}

}  // namespace app

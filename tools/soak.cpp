// The soak: the real game plays level after level in one process (the headless runner's commands:
// start, win, next level), and the process's resident memory is reported at intervals. A level
// flow that keeps objects, routines or textures from level to level shows as memory that climbs.
//
//   build/default/eracrowd_soak [--levels N (300)] [--every K (25)]
//
// Runs in a throw-away data folder; prints one line per interval and a summary.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Headless.h"
#include "app/Script.h"
#include "framework/LevelManager.h"
#include "platform/Debug.h"
#include "platform/Files.h"

namespace {

// Resident and peak resident memory of this process, in MiB.
struct Memory {
    double resident = 0, peak = 0;
};

Memory ReadMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream in(line);
        std::string name;
        double kb = 0;
        in >> name >> kb;
        if (name == "VmRSS:") m.resident = kb / 1024;
        if (name == "VmHWM:") m.peak = kb / 1024;
    }
    return m;
}

int Number(const std::string& option, const std::string& text) {
    try {
        const int n = std::stoi(text);
        if (n >= 1) return n;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(option + " \"" + text + "\" is not a whole number from 1 up");
}

}  // namespace

int main(int argc, char** argv) {
    int levels = 300, every = 25;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if ((arg == "--levels" || arg == "--every") && i + 1 < argc) {
                (arg == "--levels" ? levels : every) = Number(arg, argv[++i]);
            } else {
                throw std::invalid_argument("unknown argument \"" + arg + "\"");
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "eracrowd_soak: " << e.what() << "\nusage: eracrowd_soak [--levels N] [--every K]\n";
        return 2;
    }

    const engine::ScopedTempDir dir("eracrowd-soak");
    // No year offer in the way: every level is won and left by the same commands.
    const std::string remote = (dir.path() / "remote.json").string();
    std::ofstream(remote) << R"({"LevelOffer": {"isActive": false}})";
    app::PlayOptions options;
    options.headless = true;
    options.dataDir = (dir.path() / "data").string();
    options.remoteConfig = remote;

    try {
        const app::GameSetup setup = app::PrepareGame(options);
        auto engine = app::StartGame(setup);
        auto game = app::MakeScriptTarget(*engine);
        const auto start = app::ParseScript("wait 0.2\n", "soak");
        const auto level =
            app::ParseScript("tap\nwait 0.5\ndebug win\nwait 2.1\nclick NextLevelButton\nwait 0.2\n", "soak level");
        std::ostringstream ignored;
        app::RunScript(start, *game, ignored, "soak");
        const Memory first = ReadMemory();
        std::printf("levels  level-number  resident-MiB  peak-MiB\n");
        std::printf("%6d  %12d  %12.1f  %8.1f\n", 0, LevelManager::levelCount.get(), first.resident, first.peak);
        Memory atFirstInterval{}, last{};
        for (int n = 1; n <= levels; ++n) {
            app::RunScript(level, *game, ignored, "soak level");
            engine::Debug::ClearCaptured();
            if (n % every == 0 || n == levels) {
                last = ReadMemory();
                if (n == every) atFirstInterval = last;
                std::printf("%6d  %12d  %12.1f  %8.1f\n", n, LevelManager::levelCount.get(), last.resident, last.peak);
                std::fflush(stdout);
            }
        }
        std::printf(
            "%d levels: resident %.1f MiB after the start, %.1f MiB after %d levels, %.1f MiB at the end "
            "(peak %.1f MiB)\n",
            levels, first.resident, atFirstInterval.resident, every, last.resident, last.peak);
        game.reset();
        engine.reset();
        engine::Debug::SetLogFile("");
    } catch (const std::exception& e) {
        std::cerr << "eracrowd_soak: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// eracrowd: the game's one executable.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Demo.h"
#include "app/Headless.h"
#include "app/SaveTool.h"
#include "app/Window.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "demo") {
        if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
            std::cout << "usage: eracrowd demo\n"
                         "  plays one level headless in a throw-away data folder, printing each command, its "
                         "output\n  and (on standard error) the game's log as it happens\n";
            return 0;
        }
        if (args.size() > 1) {
            std::cerr << "eracrowd demo: unknown argument \"" << args[1] << "\"\n" << app::UsageText();
            return 1;
        }
        return app::RunDemo(std::cout, std::cerr);
    }
    // The game in a window: no arguments, options straight away, or `play` without --headless.
    const auto has = [&](const char* flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
    // True for a first argument such as --window. --help is left out here, and -h has a single
    // dash, so both reach the usage text below.
    const bool optionsFirst = !args.empty() && args[0].rfind("--", 0) == 0 && args[0] != "--help";
    // The help flags count wherever they stand, so a request for help after `play` doesn't open a
    // window.
    const bool playWindowed = !args.empty() && args[0] == "play" && !has("--headless") && !has("--help") && !has("-h");
    if (args.empty() || (optionsFirst && !has("--headless")) || playWindowed) {
        // A copy that can be changed, without the word `play` when it was given: `play --stats`
        // leaves just --stats.
        std::vector<std::string> options(args.begin() + (playWindowed ? 1 : 0), args.end());
        try {
            // Has to come before ParsePlayOptions, because it removes the window's own flags and
            // leaves the play options for that parser.
            const app::WindowOptions window = app::TakeWindowOptions(options);
            return app::RunWindow(app::ParsePlayOptions(options), window, std::cout, std::cerr);
        } catch (const app::UsageError& e) {
            std::cerr << "eracrowd: " << e.what() << "\n" << app::UsageText();
            return 1;
        }
    }

    // There is a first argument here, since an empty command line went to the window above.
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << app::UsageText();
        return 0;
    }
    // The store tool gets the whole list, command word included, because it serves both `save` and
    // `prefs`; play below gets the list without it.
    if (command == "save" || command == "prefs") return app::RunStoreTool(args);
    if (command == "play") {
        if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
            std::cout << app::UsageText();
            return 0;
        }
        try {
            // A UsageError ends in status 1 with the usage text on standard error, while help
            // asked for by the user goes to standard output with status 0.
            const app::PlayOptions options = app::ParsePlayOptions(rest);
            return app::RunHeadless(options, std::cout, std::cerr);
        } catch (const app::UsageError& e) {
            std::cerr << "eracrowd play: " << e.what() << "\n" << app::UsageText();
            return 1;
        }
    }
    std::cerr << "eracrowd: unknown command \"" << command << "\"\n" << app::UsageText();
    return 1;
}

// eracrowd: the game's one executable.
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Demo.h"
#include "app/Headless.h"
#include "app/SaveTool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "demo") return app::RunDemo(std::cout, std::cerr);

    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << app::UsageText();
        return 0;
    }
    if (command == "save" || command == "prefs") return app::RunStoreTool(args);
    if (command == "play") {
        if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
            std::cout << app::UsageText();
            return 0;
        }
        try {
            const app::PlayOptions options = app::ParsePlayOptions(rest);
            if (!options.headless) throw app::UsageError("play needs --headless: this build has no window front end");
            return app::RunHeadless(options, std::cout, std::cerr);
        } catch (const app::UsageError& e) {
            std::cerr << "eracrowd play: " << e.what() << "\n" << app::UsageText();
            return 1;
        }
    }
    std::cerr << "eracrowd: unknown command \"" << command << "\"\n" << app::UsageText();
    return 1;
}

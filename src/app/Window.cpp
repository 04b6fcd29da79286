#include "app/Window.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "app/Files.h"
#include "app/Game.h"
#include "app/Headless.h"
#include "app/Script.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/window/Module.h"

namespace app {
namespace {

// A frame never counts for more than this: after a stall (a dragged window, a breakpoint) the game
// goes on from where it was instead of leaping ahead.
constexpr double kMaxFrameSeconds = 0.1;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool ParseSize(const std::string& text, int& w, int& h) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        std::size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        const std::string rest = text.substr(x + 1);
        h = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (...) {
        return false;
    }
    return w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

// Opens the window front end's module from beside the executable. It stays loaded for the rest of
// the process: the display driver's threads and exit handlers run its code until the end.
std::unique_ptr<engine::gl::WindowSession> OpenWindowModule(std::string& error) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path file =
        (ec ? std::filesystem::current_path() : exe.parent_path()) / engine::gl::kWindowModuleFile;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's message starts with the file's name again.
        std::string why = dlerror();
        if (why.rfind(file.string() + ": ", 0) == 0) why.erase(0, file.string().size() + 2);
        error = fmt::format("cannot load the window front end {}: {}", file.string(), why);
        return nullptr;
    }
    const auto entry = reinterpret_cast<engine::gl::WindowModuleEntry>(dlsym(handle, engine::gl::kWindowModuleEntry));
    const engine::gl::WindowModule* module = entry ? entry() : nullptr;
    if (!module) {
        error =
            fmt::format("{} is not the window front end: it has no {}", file.string(), engine::gl::kWindowModuleEntry);
        return nullptr;
    }
    if (module->version != engine::gl::kWindowModuleVersion) {
        error = fmt::format("{} is from another build of the game (version {}, this one needs {})", file.string(),
                            module->version, engine::gl::kWindowModuleVersion);
        return nullptr;
    }
    return module->newSession();
}

}  // namespace

WindowOptions TakeWindowOptions(std::vector<std::string>& args) {
    WindowOptions o;
    std::vector<std::string> rest;
    bool sized = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--window") {
            if (sized) throw UsageError("--window is given twice");
            if (i + 1 >= args.size()) throw UsageError("--window needs a size, e.g. --window 540x960");
            if (!ParseSize(args[++i], o.width, o.height))
                throw UsageError(
                    fmt::format("--window \"{}\" is not a size WIDTHxHEIGHT from 64 to 8192, e.g. 540x960", args[i]));
            sized = true;
        } else if (a == "--screenshot") {
            if (o.screenshot) throw UsageError("--screenshot is given twice");
            if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("--screenshot needs a file name");
            o.screenshot = args[++i];
        } else if (a == "--stats") {
            o.stats = true;
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return o;
}

int RunWindow(const PlayOptions& play, const WindowOptions& window, std::ostream& out, std::ostream& err) {
    if (window.screenshot && !play.script)
        err << "eracrowd: --screenshot writes the last frame of a --script run; without a script it is written at "
               "exit\n";
    // Everything that can be checked is checked before a window opens.
    std::vector<Command> commands;
    std::unique_ptr<GameSetup> setup;
    try {
        if (play.script) commands = ParseScript(ReadOptionFile("--script", *play.script), *play.script);
        PlayOptions options = play;
        options.headless = false;
        setup = std::make_unique<GameSetup>(PrepareGame(options));
    } catch (const ScriptError& e) {
        err << "eracrowd: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "eracrowd: " << e.what() << '\n';
        return 1;
    }

    std::string moduleError;
    const std::unique_ptr<engine::gl::WindowSession> session = OpenWindowModule(moduleError);
    if (!session) {
        err << "eracrowd: " << moduleError << '\n';
        return 1;
    }
    engine::gl::WindowSession& frontEnd = *session;
    engine::gl::FrontEndOptions fo;
    fo.width = window.width;
    fo.height = window.height;
    fo.playerInput = !play.script;
    fo.vsync = !play.script;  // a script runs as fast as the machine draws
    if (!frontEnd.Open(fo)) {
        err << "eracrowd: " << frontEnd.error() << '\n';
        return kNoDisplayStatus;
    }
    for (const std::string& w : frontEnd.warnings()) err << "eracrowd: " << w << '\n';

    std::unique_ptr<engine::Engine> engine;
    try {
        engine = StartGame(*setup, err);
        TellSavingProblem(*engine, err);
    } catch (const std::exception& e) {
        err << "eracrowd: " << e.what() << '\n';
        return 1;
    }
    frontEnd.Attach(*engine);
    const double started = Now();
    int status = 0;
    bool quit = false;

    if (play.script) {
        try {
            // The headless commands, with a frame that also shows itself; closing the window quits.
            auto target = MakeScriptTarget(*engine, [&](engine::Engine& e, float dt) {
                if (!frontEnd.PumpEvents(e)) {
                    e.Quit();
                    return;
                }
                frontEnd.RunFrame(e, dt);
            });
            quit = RunScript(commands, *target, out, *play.script);
            quit = quit || engine->quitRequested();
        } catch (const ScriptError& e) {
            err << "eracrowd: " << e.what() << '\n';
            status = 2;
        } catch (const std::exception& e) {
            err << "eracrowd: " << e.what() << '\n';
            status = 1;
        }
    } else {
        double last = Now();
        while (!engine->quitRequested()) {
            if (!frontEnd.PumpEvents(*engine)) {
                engine->Quit();  // closing the window is the player quitting the game
                break;
            }
            const double now = Now();
            const double dt = std::min(now - last, kMaxFrameSeconds);
            last = now;
            frontEnd.RunFrame(*engine, static_cast<float>(dt));
            // A frame rate the game asked for holds even where the display does not wait for vsync.
            if (const int fps = engine->time().targetFrameRate; fps > 0) {
                const double spare = 1.0 / fps - (Now() - now);
                if (spare > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(spare));
            }
        }
        quit = true;
    }

    if (window.screenshot) {
        // The state the run ended in, drawn once more (no game time passes) and saved.
        frontEnd.DrawFrame(*engine);
        std::string why;
        if (!frontEnd.Screenshot(*window.screenshot, why)) {
            err << "eracrowd: " << why << '\n';
            if (status == 0) status = 1;
        }
    }
    if (window.stats) out << frontEnd.StatsJson(Now() - started) << '\n';
    out.flush();
    frontEnd.Detach(*engine);
    if (!quit) {
        // As headless: a script that ends without `quit` leaves the game the way the system ends a
        // game it has sent away, with only what it had already saved.
        std::fflush(nullptr);
        engine::Debug::SetLogFile("");
        std::_Exit(status);
    }
    engine.reset();
    engine::Debug::SetLogFile("");
    return status;
}

}  // namespace app

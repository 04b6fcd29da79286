#pragma once
// Start-up shared by the front ends: read and check everything a run needs, then start the
// application at the start scene.
#include <filesystem>
#include <future>
#include <memory>
#include <ostream>

#include "app/CommandLine.h"
#include "content/GameContent.h"
#include "platform/Engine.h"

namespace app {

// The headless runner's (and the window's first) screen: a portrait phone.
inline constexpr int kScreenWidth = 1080;
inline constexpr int kScreenHeight = 1920;

struct GameSetup {
    engine::EngineConfig config;
    content::GameContent content;
    // The save store's file, made while the content is read; StartGame waits for it.
    std::shared_future<void> storeMade;
};

// Resolves the data folder, reads the build list and level files (and --level), checks the remote
// configuration file. Throws FileError, content::ContentError or UsageError with a message that names
// what is wrong; nothing has started yet when it throws.
GameSetup PrepareGame(const PlayOptions& options);

// Opens log.txt in the data folder, creates the application and loads the start scene. A remote
// configuration file that is missing or bad is told on `err` as well as in the log.
std::unique_ptr<engine::Engine> StartGame(const GameSetup& setup, std::ostream& err);
// The same, telling standard error.
std::unique_ptr<engine::Engine> StartGame(const GameSetup& setup);

// Tells `err` once, when the save store finds it cannot save progress (at start-up or at the first
// save that fails); the level scenes show it on screen.
void TellSavingProblem(engine::Engine& engine, std::ostream& err);

}  // namespace app

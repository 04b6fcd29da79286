#include "app/Game.h"

#include <fmt/format.h>

#include <iostream>

#include "app/Files.h"
#include "content/ContentError.h"
#include "platform/Camera.h"
#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/RemoteConfig.h"
#include "platform/SaveStore.h"
#include "platform/SaveStoreAhead.h"

namespace app {

GameSetup PrepareGame(const PlayOptions& options) {
    GameSetup setup;
    setup.config.dataDir = engine::ResolveDataDir(options.dataDir);
    setup.config.seed = options.seed;
    setup.config.headless = options.headless;
    // A fresh store's making waits on a sync: begun now, it overlaps the reading of the content.
    if (!setup.config.dataDir.empty())
        setup.storeMade = engine::MakeStoreAhead(setup.config.dataDir / engine::SaveStoreSystem::kFileName);

    // A remote file that is missing or broken is logged by the service, naming the file, and the game
    // plays on its built-in fallbacks, as it does when the remote service cannot be reached.
    if (options.remoteConfig) setup.config.remoteConfigFile = std::filesystem::path(*options.remoteConfig);

    const std::filesystem::path assets = AssetsDir();
    const content::AssetReader read = [&assets](const std::string& relative) {
        try {
            return ReadTextFile(assets / relative);
        } catch (const FileError& e) {
            throw content::ContentError(e.what());
        }
    };
    setup.content = content::LoadGameContent(read);
    if (options.level) {
        content::LevelData level = content::ParseLevel(ReadOptionFile("--level", *options.level), *options.level);
        content::CheckLevelPrefabs(level);
        setup.content.PlayFirst(std::move(level));
    }
    return setup;
}

std::unique_ptr<engine::Engine> StartGame(const GameSetup& setup, std::ostream& err) {
    if (setup.storeMade.valid()) setup.storeMade.wait();
    const std::filesystem::path logFile = setup.config.dataDir / "log.txt";
    if (!engine::Debug::SetLogFile(logFile.string()))
        throw FileError(fmt::format("cannot write the log {}", logFile.string()));
    const std::size_t logFrom = engine::Debug::Captured().size();
    auto engine = std::make_unique<engine::Engine>(setup.config);
    engine::Screen::SetResolution(*engine, kScreenWidth, kScreenHeight);
    engine->SetBuildList(content::MakeScenes(setup.content));
    // The remote file is read on the service's first use; a player who named it should hear why it
    // was not used, not only the log.
    engine->GetSystem<engine::RemoteConfigSystem>();
    const auto& log = engine::Debug::Captured();
    for (std::size_t i = logFrom; i < log.size(); ++i)
        if (log[i].type == engine::LogType::Error && log[i].text.rfind("Remote config \"", 0) == 0)
            err << "eracrowd: " << log[i].text << "\n";
    engine->LoadSceneImmediate(0);
    return engine;
}

std::unique_ptr<engine::Engine> StartGame(const GameSetup& setup) { return StartGame(setup, std::cerr); }

void TellSavingProblem(engine::Engine& engine, std::ostream& err) {
    engine.GetSystem<engine::SaveStoreSystem>().store().OnSavingProblem([&err](const std::string& why) {
        err << "eracrowd: progress cannot be saved (" << why << "); playing on what was saved\n";
        err.flush();
    });
}

}  // namespace app

// What every start of the game pays before its first scene: reading and checking the shipped content
// (the catalogue, the build list, the shop and all 18 level files), and building one level's scene.
// The files are read from disk once, outside the timing, so the figures are the parsing and checks.
// Each level file alone is timed too, by its size in bytes: the cost should grow with the text.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <string>

#include "content/Catalogue.h"
#include "content/ContentError.h"
#include "content/GameContent.h"
#include "content/LevelBuilder.h"
#include "platform/Engine.h"
#include "platform/Files.h"

namespace {

// The assets folder's files by relative path, read once.
const std::map<std::string, std::string>& AssetTexts() {
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> out;
        const std::filesystem::path root = ERACROWD_ASSETS_DIR;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                out[entry.path().lexically_relative(root).generic_string()] = engine::ReadTextFile(entry.path());
        return out;
    }();
    return texts;
}

std::string ReadAsset(const std::string& relative) {
    const auto& texts = AssetTexts();
    const auto it = texts.find(relative);
    if (it == texts.end()) throw content::ContentError(fmt::format("{}: no such asset", relative));
    return it->second;
}

void BM_LoadGameContent(benchmark::State& state) {
    std::int64_t bytes = 0;
    for (const auto& [path, text] : AssetTexts()) bytes += static_cast<std::int64_t>(text.size());
    for (auto _ : state) benchmark::DoNotOptimize(content::LoadGameContent(ReadAsset));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadGameContent)->Unit(benchmark::kMillisecond);

// Level files 01, 09 and 18: the smallest, a middling and the largest shipped.
void BM_ParseLevel(benchmark::State& state) {
    const std::string name = fmt::format("levels/{:02}.json", state.range(0));
    const std::string text = ReadAsset(name);
    content::SetActiveCatalogue(content::LoadCatalogue(ReadAsset));
    for (auto _ : state) benchmark::DoNotOptimize(content::ParseLevel(text, name));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseLevel)->Arg(1)->Arg(9)->Arg(18)->Unit(benchmark::kMicrosecond)->Complexity();

// Level 18's scene built and loaded in a fresh engine, as a level's start does.
void BM_BuildLevelScene(benchmark::State& state) {
    // The catalogue the level names its enemies and weapons from.
    content::SetActiveCatalogue(content::LoadCatalogue(ReadAsset));
    const content::LevelData level = content::ParseLevel(ReadAsset("levels/18.json"), "levels/18.json");
    for (auto _ : state) {
        engine::EngineConfig config;
        config.headless = true;
        engine::Engine e(config);
        e.SetBuildList({{"Start", nullptr}, {"Level", [&level] { content::BuildLevelScene(level); }}});
        e.LoadSceneImmediate(1);
        benchmark::DoNotOptimize(e.objects().size());
    }
}
BENCHMARK(BM_BuildLevelScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

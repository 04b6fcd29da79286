// Loading the remote configuration file: what a long list of records costs to read, by its length.
// The cost should grow in step with the length.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "platform/Debug.h"
#include "platform/RemoteConfig.h"

namespace {

std::string ListOfRecords(int entries) {
    std::string text = "{\"levels\": [";
    for (int i = 0; i < entries; ++i)
        text += fmt::format("{}{{\"index\": {}, \"isEnabled\": {}}}", i ? "," : "", i, i % 3 != 0);
    return text + "], \"RateUsPopupLevel\": 7}";
}

void BM_LoadListOfRecords(benchmark::State& state) {
    const std::string text = ListOfRecords(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::RemoteConfig rc;
        benchmark::DoNotOptimize(rc.LoadJson(text, "bench"));
        engine::Debug::ClearCaptured();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadListOfRecords)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();

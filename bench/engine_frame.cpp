// One frame of a scene with many objects, each with two components, a running routine and a running
// tween: the engine's per-frame cost before any game code is added.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle += 90.0f * engine::Time::deltaTime(); }
};

struct Pulse : engine::Component {
    int beats = 0;
    void Start() override { StartCoroutine(Beat()); }
    engine::Routine Beat() {
        for (;;) {
            co_await engine::WaitForSeconds{0.25f};
            ++beats;
        }
    }
};

void BM_Frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine e;
    for (int i = 0; i < count; ++i) {
        engine::GameObject& go = engine::CreateGameObject("member");
        go.transform().localPosition = {static_cast<float>(i % 100), 0, static_cast<float>(i / 100)};
        go.AddComponent<Spinner>();
        go.AddComponent<Pulse>();
        engine::Tween::Move(go.transform(), go.transform().localPosition + engine::Vector3{0, 1, 0}, 1.0f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    e.Step(1.0f / 60);  // starts run once, outside the measurement
    for (auto _ : state) e.Step(1.0f / 60);
    // Seconds per object per frame.
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A frame of a scene where most objects wait switched off, as a pool's spare shots and a crowd's
// fallen do (one in 16 on here): what passing over the switched-off ones costs. Time per object.
void BM_FrameMostlySwitchedOff(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine e;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < count; ++i) {
        objects.push_back(&engine::CreateGameObject("spare"));
        objects.back()->AddComponent<Spinner>();
    }
    e.Step(1.0f / 60);
    for (int i = 0; i < count; ++i)
        if (i % 16 != 0) objects[static_cast<std::size_t>(i)]->SetActive(false);
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameMostlySwitchedOff)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Looking up a component on an object carrying N others: a type it does not have (the miss every
// "has it got one?" test pays) and a final type it has as its last component. Time per lookup; the
// miss is remembered per object, so it should not grow with N, the final type's search grows with it.
struct Filler : engine::Component {};
struct Absent : engine::Component {};
struct Last final : engine::Component {};

void BM_GetComponent(benchmark::State& state) {
    const int others = static_cast<int>(state.range(0));
    engine::Engine e;
    engine::GameObject& go = engine::CreateGameObject("carrier");
    for (int i = 0; i < others; ++i) go.AddComponent<Filler>();
    go.AddComponent<Last>();
    std::size_t found = 0;
    for (auto _ : state) {
        found += go.GetComponent<Absent>() != nullptr;
        found += go.GetComponent<Last>() != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["per_lookup"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetComponent)->Arg(2)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();

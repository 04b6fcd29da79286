// Tweens alone: what starting many costs, what a frame of many running costs, and how many heap
// allocations each makes once the pool is warm (both should be none per tween).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"

namespace {
std::size_t g_allocations = 0;
}

// Counting replacements of the global allocator; GCC takes the malloc/free pairing for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

std::vector<engine::Transform*> MakeObjects(int count) {
    std::vector<engine::Transform*> out;
    for (int i = 0; i < count; ++i) {
        engine::GameObject& go = engine::CreateGameObject("member");
        go.transform().localPosition = {static_cast<float>(i % 100), 0, static_cast<float>(i / 100)};
        out.push_back(&go.transform());
    }
    return out;
}

void StartAll(const std::vector<engine::Transform*>& objects) {
    for (engine::Transform* t : objects)
        engine::Tween::Move(*t, t->localPosition + engine::Vector3{0, 1, 0}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
}

// Start `count` tweens, then kill them: the pool is reused from the second round on.
void BM_StartTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine e;
    engine::Tween::SetCapacity(count, 50);
    const auto objects = MakeObjects(count);
    StartAll(objects);
    engine::Tween::KillAll();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations;
        StartAll(objects);
        allocations += g_allocations - before;
        state.PauseTiming();
        engine::Tween::KillAll();
        state.ResumeTiming();
    }
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_round"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_StartTweens)->Arg(10000)->Unit(benchmark::kMillisecond);

// One frame of `count` running tweens and nothing else.
void BM_TweenFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine e;
    engine::Tween::SetCapacity(count, 50);
    StartAll(MakeObjects(count));
    e.Step(1.0f / 60);
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations;
        e.Step(1.0f / 60);
        allocations += g_allocations - before;
    }
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_TweenFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// Data the game keeps "static" for the life of the application. Each new Engine is a new application,
// so the value goes back to its initial one the first time it is touched under a new Engine; tests
// never see another test's statics.
#include <atomic>
#include <cstdint>
#include <utility>

namespace engine {

namespace detail {
// Bumped by every Engine that is created.
inline std::atomic<std::uint64_t> applicationGeneration{0};
}  // namespace detail

// Read by every static and singleton the game touches: inline, not a call.
inline std::uint64_t ApplicationGeneration() { return detail::applicationGeneration.load(std::memory_order_relaxed); }

template <typename T>
class AppStatic {
  public:
    AppStatic() = default;
    explicit AppStatic(T initial) : initial_(initial), value_(std::move(initial)) {}

    T& get() {
        const std::uint64_t g = ApplicationGeneration();
        if (g != generation_) {
            value_ = initial_;
            generation_ = g;
        }
        return value_;
    }
    operator T&() { return get(); }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }
    AppStatic& operator=(T v) {
        get() = std::move(v);
        return *this;
    }

  private:
    T initial_{};
    T value_{};
    std::uint64_t generation_ = 0;
};

}  // namespace engine

#pragma once
// Data the game keeps "static" for the life of the application. Each new Engine is a new application,
// so the value goes back to its initial one the first time it is touched under a new Engine; tests
// never see another test's statics.
#include <cstdint>
#include <utility>

namespace engine {

// Bumped by every Engine that is created.
std::uint64_t ApplicationGeneration();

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

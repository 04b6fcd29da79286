#pragma once
// Multicast callbacks: the game's components talk through these instead of holding each other.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename Signature>
class Delegate;

// Listeners are keyed by subscriber identity (usually `this`) plus an optional slot, so a subscriber can
// remove exactly what it added. Removing while the callback is being invoked is safe: a removed listener
// is skipped for the rest of that invocation, an added one first runs on the next invocation.
template <typename... Args>
class Delegate<void(Args...)> {
  public:
    using Function = std::function<void(Args...)>;

    void Add(const void* subscriber, Function fn, int slot = 0) {
        listeners_.push_back(Listener{subscriber, slot, std::move(fn), true});
    }

    // Removes the most recently added listener of that subscriber and slot, as a delegate subtraction does.
    bool Remove(const void* subscriber, int slot = 0) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if (it->live && it->subscriber == subscriber && it->slot == slot) {
                it->live = false;
                ++dead_;
                Compact();
                return true;
            }
        }
        return false;
    }

    void RemoveAll(const void* subscriber) {
        for (auto& l : listeners_) {
            if (l.live && l.subscriber == subscriber) {
                l.live = false;
                ++dead_;
            }
        }
        Compact();
    }

    void Clear() {
        for (auto& l : listeners_) l.live = false;
        dead_ = listeners_.size();
        Compact();
    }

    bool HasListeners() const { return listeners_.size() > dead_; }
    std::size_t Count() const { return listeners_.size() - dead_; }

    void Invoke(Args... args) {
        ++invoking_;
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!listeners_[i].live) continue;
            // Copy: the listener may remove itself (and so its std::function) while running.
            Function fn = listeners_[i].fn;
            fn(args...);
        }
        --invoking_;
        Compact();
    }

    void operator()(Args... args) { Invoke(args...); }

  private:
    struct Listener {
        const void* subscriber;
        int slot;
        Function fn;
        bool live;
    };

    void Compact() {
        if (invoking_ > 0 || dead_ == 0) return;
        listeners_.erase(
            std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.live; }),
            listeners_.end());
        dead_ = 0;
    }

    std::vector<Listener> listeners_;
    std::size_t dead_ = 0;
    int invoking_ = 0;
};

}  // namespace engine

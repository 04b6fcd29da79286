#pragma once
// The components an engine system advances once a frame (animators, particle systems, audio sources).
// A component holds a TickEntry and hands itself to its system's list when it is enabled and disabled:
//
//   class Spinner : public Component { ... friend class SpinnerSystem; TickEntry tick_; };
//   TickingList<Spinner, &Spinner::tick_> spinners;      // in the system
//   spinners.Start(*this);                               // Spinner::OnEnable
//   decltype(spinners)::Stop(*this);                     // Spinner::OnDisable
//   spinners.Sweep(); spinners.ForEach([](Spinner& s) { s.Tick(); });   // the system's frame hook
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Object.h"

namespace engine {

// Whether a component ticks, and whether its list holds it.
struct TickEntry {
    bool ticking = false;
    bool listed = false;
};

template <typename T, TickEntry T::*Entry>
class TickingList {
  public:
    // `c` ticks from now on; it is listed once, however often it starts.
    void Start(T& c) {
        TickEntry& e = c.*Entry;
        e.ticking = true;
        if (e.listed) return;
        e.listed = true;
        items_.emplace_back(&c);
        raw_.push_back(&c);
    }
    // `c` ticks no more; it leaves the list at the next sweep (unless it starts again before).
    static void Stop(T& c) {
        TickEntry& e = c.*Entry;
        if (!e.ticking) return;
        e.ticking = false;
        ++stops_;
    }
    static bool Ticking(const T& c) { return (c.*Entry).ticking; }

    // Drops the components destroyed or stopped since the last sweep; a frame in which none stopped
    // and nothing was freed reads nothing.
    void Sweep() {
        if (sweptStops_ == stops_ && sweptFreed_ == detail::freedObjects) return;
        sweptStops_ = stops_;
        sweptFreed_ = detail::freedObjects;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            T* c = items_[i].get();
            if (!c) continue;
            if (!Ticking(*c)) {
                (c->*Entry).listed = false;
                continue;
            }
            raw_[kept] = c;
            items_[kept++] = items_[i];
        }
        items_.resize(kept);
        raw_.resize(kept);
    }

    // `f(T&)` on every ticking component in the order they started. One started during the pass (a
    // pose function enabling another animator) joins it at the end.
    template <typename F>
    void ForEach(F&& f) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            // Every listed one was alive at the last sweep or when it started: while nothing has been
            // freed since, the plain pointer is as good as asking its handle.
            T* c = sweptFreed_ == detail::freedObjects ? raw_[i] : items_[i].get();
            if (c && Ticking(*c)) f(*c);
        }
    }

    // Every listed component (some may have stopped since the last sweep; handles may read null).
    const std::vector<Ref<T>>& items() const { return items_; }

  private:
    std::vector<Ref<T>> items_;
    std::vector<T*> raw_;  // the same, as plain pointers
    // Stops of this kind of component, in any list; a sweep remembers what it has seen.
    static inline std::uint64_t stops_ = 0;
    std::uint64_t sweptStops_ = 0;
    std::uint64_t sweptFreed_ = 0;
};

}  // namespace engine

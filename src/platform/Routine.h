#pragma once
// Timed routines as C++20 coroutines, started on a component:
//
//   engine::Routine Blink(Light& l) {
//       for (;;) { l.on = !l.on; co_await engine::WaitForSeconds{0.5f}; }
//   }
//   component.StartCoroutine(Blink(light));
//
// A routine runs at once until its first wait, then resumes from the frame loop. It ends when its
// component's object is deactivated or destroyed, or when stopped through its handle.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Coro.h"
#include "platform/Object.h"

namespace engine {

class Component;
class GameObject;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, EndOfFrame, FixedStep };
inline constexpr int kWaitKinds = 7;

class RoutineScheduler;
struct TimeState;

namespace detail {
// Counts the routines that came to an end (by any path): a scheduler whose last sweep saw this count
// holds no ended routine.
inline std::uint64_t routineEnds = 0;
}  // namespace detail

// One running routine; the handle StartCoroutine returns.
struct RoutineState {
    Ref<Component> owner;
    bool hasOwner = false;
    // The owner and its object as the routine started, read without the handle while no object has
    // been freed since the owner was last seen alive.
    Component* ownerSeen = nullptr;
    GameObject* ownerObject = nullptr;
    coro::coroutine_handle<> root;
    coro::coroutine_handle<> resumePoint;  // the innermost routine that is waiting
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;
    std::function<bool()> condition;
    bool done = false;
    std::uint64_t id = 0;
    std::size_t ownerSlot = 0;              // its place in its owner's list of routines
    RoutineScheduler* scheduler = nullptr;  // the one that lists it
    ~RoutineState();
    bool IsRunning() const { return !done; }
    void End() {
        if (!done) ++detail::routineEnds;
        done = true;
    }
};

struct Routine {
    struct promise_type {
        RoutineState* state = nullptr;
        coro::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation && !(p.state && p.state->done)) {
                    if (p.state) p.state->resumePoint = p.continuation;
                    return p.continuation;
                }
                if (p.state) p.state->End();
                return coro::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Awaiting a routine inside another runs it to completion as part of the outer one.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    template <typename P>
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<P> outer) noexcept {
        handle.promise().continuation = outer;
        handle.promise().state = outer.promise().state;
        if (handle.promise().state) handle.promise().state->resumePoint = handle;
        return handle;
    }
    void await_resume() const noexcept {}

    Handle handle;
};

namespace detail {
template <typename P>
RoutineState* StateOf(coro::coroutine_handle<P> h) {
    return h.promise().state;
}
void SetWait(RoutineState* s, coro::coroutine_handle<> h, WaitKind kind, double until, std::function<bool()> condition);
double NowGame();
double NowReal();
}  // namespace detail

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        detail::SetWait(detail::StateOf(h), h, WaitKind::GameSeconds, detail::NowGame() + seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        detail::SetWait(detail::StateOf(h), h, WaitKind::RealSeconds, detail::NowReal() + seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        detail::SetWait(detail::StateOf(h), h, WaitKind::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const { return !condition || !condition(); }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        auto c = condition;
        detail::SetWait(detail::StateOf(h), h, WaitKind::Until, 0, [c] { return !c(); });
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        detail::SetWait(detail::StateOf(h), h, WaitKind::NextFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        detail::SetWait(detail::StateOf(h), h, WaitKind::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        detail::SetWait(detail::StateOf(h), h, WaitKind::FixedStep, 0, {});
    }
    void await_resume() const noexcept {}
};

// Runs the routines of one Engine. Owner-less routines (started with Start) belong to the application.
class RoutineScheduler {
  public:
    std::shared_ptr<RoutineState> Start(Routine routine, Component* owner);
    void Stop(const std::shared_ptr<RoutineState>& s);
    void StopAllOf(const Component* owner);
    // Ends routines whose owner is gone or whose object is no longer active in the hierarchy.
    void StopInactive();
    // Besides a deactivation, what can leave a routine with an owner to end: an object moved out of
    // the active tree, something marked for destruction, a routine started by a component so marked.
    void NoteOwnerEdit() { ++ownerEdits_; }
    // An object and what is below it are being switched off (their hooks run meanwhile).
    void BeginDeactivation(GameObject& origin) { deactivating_.push_back(&origin); }
    void EndDeactivation() { deactivating_.pop_back(); }

    void ResumeFrame();       // after update: next-frame, seconds and condition waits
    void ResumeFixedStep();   // inside each fixed step
    void ResumeEndOfFrame();  // at the very end of the frame
    void StopAll();
    std::size_t RunningCount() const;

  private:
    friend void detail::SetWait(RoutineState*, coro::coroutine_handle<>, WaitKind, double, std::function<bool()>);
    void Resume(RoutineState& s);
    // A listed routine now waits in another way.
    void Rewait(RoutineState& s, WaitKind kind, double until);
    // Whether a pass for these waits can find nothing to do: no listed routine has ended, the owners
    // are known alive and active, and none waits in a way the pass would resume now.
    bool Idle() const { return endsSwept_ == detail::routineEnds && OwnersActive(); }
    bool FrameIdle(const TimeState& t) const;
    // The scheduler lets go of `s`: its owner, if still there, no longer lists it.
    static void Release(RoutineState& s);
    template <typename Pred>
    void ResumeWhere(Pred&& ready);
    template <typename Pred>
    void WalkFrom(std::size_t from, std::size_t n, Pred&& ready);
    // What a pass notes of the owners it saw, then the sweep.
    void FinishPass(std::uint64_t freedBefore, std::uint64_t offBefore);
    // Lets go of the routines that have ended, in their order.
    void Sweep();
    // Whether every routine listed and not done is known to have its owner alive: none freed since
    // a pass last saw them all.
    bool OwnersAlive() const { return ownersAliveAt_ == detail::freedObjects; }
    // Whether they are also known active: none switched off since a pass last saw them all so.
    bool OwnersActive() const;
    // Ends the routines below the deactivations under way; false (nothing missed) when that would
    // visit more objects than there are routines.
    bool StopBelowDeactivations();
    std::vector<std::shared_ptr<RoutineState>> running_;
    std::uint64_t ownersAliveAt_ = 0;
    bool ownersActiveKnown_ = false;
    std::uint64_t ownersActiveFreed_ = 0, ownersActiveOff_ = 0;
    // A walk of all the routines left none to end as of these counts; while they hold, only the
    // deactivations under way can have left any.
    bool settled_ = false;
    std::uint64_t ownerEdits_ = 0, settledEdits_ = 0, settledFreed_ = 0;
    // How many listed routines wait in each way, and no later than when the earliest of those waiting
    // on a clock is due (a bound: it only moves later when a walk of every routine finds it so).
    int waiting_[kWaitKinds] = {};
    double earliestGame_ = 0, earliestReal_ = 0;
    std::uint64_t endsSwept_ = 0;  // the ends counted when a sweep last left none listed
    // The routines that began to wait for the fixed step since its last pass, and whether that list
    // can be relied on (no routine waiting so has been let go of since).
    std::vector<RoutineState*> fixedWaiting_, fixedPass_;
    bool fixedKept_ = false;
    std::vector<GameObject*> deactivating_;
    std::vector<GameObject*> walk_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine

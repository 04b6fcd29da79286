#include "platform/Routine.h"

#include <algorithm>
#include <limits>

#include "platform/Debug.h"
#include "platform/Engine.h"

namespace engine {

RoutineState::~RoutineState() {
    if (root) root.destroy();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Debug::LogError("Routine failed with an unknown exception");
    }
    if (state) state->End();
}

namespace detail {

void SetWait(RoutineState* s, coro::coroutine_handle<> h, WaitKind kind, double until,
             std::function<bool()> condition) {
    if (!s) return;
    s->resumePoint = h;
    if (s->scheduler) s->scheduler->Rewait(*s, kind, until);
    s->wait = kind;
    s->until = until;
    s->condition = std::move(condition);
    s->frame = Engine::Current().time().frameCount;
}

double NowGame() { return Engine::Current().time().time; }
double NowReal() { return Engine::Current().time().unscaledTime; }

}  // namespace detail

std::shared_ptr<RoutineState> RoutineScheduler::Start(Routine routine, Component* owner) {
    auto s = std::make_shared<RoutineState>();
    s->id = nextId_++;
    s->owner = owner;
    s->hasOwner = owner != nullptr;
    s->scheduler = this;
    s->ownerSeen = owner;
    s->ownerObject = owner ? &owner->gameObject() : nullptr;
    if (owner && owner->IsPendingDestroy()) NoteOwnerEdit();
    if (!routine.handle) {
        s->done = true;
        return s;
    }
    if (owner) {
        s->ownerSlot = owner->routines_.size();
        owner->routines_.push_back(s.get());  // what running_ holds for it, no more
    }
    s->root = std::exchange(routine.handle, {});
    Routine::Handle::from_address(s->root.address()).promise().state = s.get();
    s->resumePoint = s->root;
    running_.push_back(s);
    Resume(*s);  // runs until its first wait, as a routine does when started
    return s;
}

void RoutineScheduler::Rewait(RoutineState& s, WaitKind kind, double until) {
    if (s.wait != WaitKind::None) --waiting_[static_cast<int>(s.wait)];
    if (kind != WaitKind::None) ++waiting_[static_cast<int>(kind)];
    if (kind == WaitKind::GameSeconds) earliestGame_ = std::min(earliestGame_, until);
    if (kind == WaitKind::RealSeconds) earliestReal_ = std::min(earliestReal_, until);
    if (kind == WaitKind::FixedStep) fixedWaiting_.push_back(&s);
}

void RoutineScheduler::Resume(RoutineState& s) {
    if (s.done || !s.resumePoint) return;
    auto h = s.resumePoint;
    Rewait(s, WaitKind::None, 0);
    s.wait = WaitKind::None;
    h.resume();
    if (s.wait == WaitKind::None && !s.done) s.End();  // finished without a further wait
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (s) s->End();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    // Its own list: a volley of thousands of pooled shots each stopping its last life's timer
    // walked every running routine once per shot.
    if (!owner) return;
    for (RoutineState* s : owner->routines_) s->End();
}

void RoutineScheduler::Release(RoutineState& s) {
    Component* c = s.hasOwner ? s.owner.get() : nullptr;
    if (!c) return;
    std::vector<RoutineState*>& list = c->routines_;
    RoutineState* last = list.back();
    list[s.ownerSlot] = last;
    last->ownerSlot = s.ownerSlot;
    list.pop_back();
}

void RoutineScheduler::StopInactive() {
    // Asked as each object with routines is switched off: walking every routine each time made a
    // volley of pooled shots going back cost the square of the routines.
    if (settled_ && settledEdits_ == ownerEdits_ && settledFreed_ == detail::freedObjects && StopBelowDeactivations())
        return;
    const std::uint64_t freedBefore = detail::freedObjects;
    const bool alive = OwnersAlive();
    for (auto& s : running_) {
        if (!s->hasOwner || s->done) continue;
        Component* c = alive ? s->ownerSeen : s->owner.get();
        if (!c || c->IsPendingDestroy() || !c->gameObject().activeInHierarchy()) s->End();
    }
    ownersAliveAt_ = freedBefore;
    settled_ = true;
    settledEdits_ = ownerEdits_;
    settledFreed_ = freedBefore;
}

bool RoutineScheduler::StopBelowDeactivations() {
    std::size_t budget = running_.size();
    for (GameObject* origin : deactivating_) {
        walk_.assign(1, origin);
        while (!walk_.empty()) {
            GameObject* go = walk_.back();
            walk_.pop_back();
            if (budget-- == 0) return false;
            for (Transform* child : go->transform().children()) walk_.push_back(&child->gameObject());
            if (go->activeInHierarchy()) continue;
            for (const auto& c : go->components())
                for (RoutineState* s : c->routines_) s->End();
        }
    }
    return true;
}

bool RoutineScheduler::OwnersActive() const {
    return ownersActiveKnown_ && ownersActiveFreed_ == detail::freedObjects &&
           ownersActiveOff_ == detail::switchedOffObjects;
}

template <typename Pred>
void RoutineScheduler::ResumeWhere(Pred&& ready) {
    // Routines started while resuming wait for the next pass.
    const std::size_t n = running_.size();
    const std::uint64_t freedBefore = detail::freedObjects;
    const std::uint64_t offBefore = detail::switchedOffObjects;
    WalkFrom(0, n, ready);
    FinishPass(freedBefore, offBefore);
}

template <typename Pred>
void RoutineScheduler::WalkFrom(std::size_t from, std::size_t n, Pred&& ready) {
    // Only a resumed routine or a waiting condition can free or switch off an object meanwhile.
    bool ownersActive = OwnersActive();
    for (std::size_t i = from; i < n; ++i) {
        // The list holds the state until the sweep below, however the resumed routine changes it.
        RoutineState* s = running_[i].get();
        if (s->done) continue;
        if (s->hasOwner && !ownersActive) {
            // A resumed routine may free objects: whether the owners are known alive is asked each time.
            const GameObject* go = s->ownerObject;
            if (!OwnersAlive()) {
                const Component* c = s->owner.get();
                go = c ? &c->gameObject() : nullptr;
            }
            if (!go || !go->activeInHierarchy()) {
                s->End();
                continue;
            }
        }
        const bool asks = s->wait == WaitKind::Until;  // a condition is game code too
        if (ready(*s)) {
            Resume(*s);
            ownersActive = OwnersActive();
        } else if (asks) {
            ownersActive = OwnersActive();
        }
    }
}

void RoutineScheduler::FinishPass(std::uint64_t freedBefore, std::uint64_t offBefore) {
    // Every routine left running has been seen with its owner alive, or started since with one.
    if (detail::freedObjects == freedBefore) ownersAliveAt_ = freedBefore;
    // ... and active, as every one started since was when it started.
    if (detail::freedObjects == freedBefore && detail::switchedOffObjects == offBefore) {
        ownersActiveKnown_ = true;
        ownersActiveFreed_ = freedBefore;
        ownersActiveOff_ = offBefore;
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    const std::uint64_t endsBefore = detail::routineEnds;
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [this](const std::shared_ptr<RoutineState>& s) {
                                      if (!s->done) return false;
                                      if (s->wait == WaitKind::FixedStep) fixedKept_ = false;
                                      Rewait(*s, WaitKind::None, 0);
                                      s->scheduler = nullptr;
                                      Release(*s);
                                      if (s->root) {
                                          s->root.destroy();
                                          s->root = {};
                                      }
                                      return true;
                                  }),
                   running_.end());
    // A frame freed on the way may have ended another routine the sweep had already passed.
    if (detail::routineEnds == endsBefore) endsSwept_ = endsBefore;
}

bool RoutineScheduler::FrameIdle(const TimeState& t) const {
    if (waiting_[static_cast<int>(WaitKind::NextFrame)] != 0 || waiting_[static_cast<int>(WaitKind::Until)] != 0)
        return false;
    if (waiting_[static_cast<int>(WaitKind::GameSeconds)] != 0 && !(t.time < earliestGame_ - 1e-9)) return false;
    if (waiting_[static_cast<int>(WaitKind::RealSeconds)] != 0 && !(t.unscaledTime < earliestReal_ - 1e-9))
        return false;
    return Idle();
}

void RoutineScheduler::ResumeFrame() {
    auto& t = Engine::Current().time();
    // Most frames resume nothing: every routine waits seconds that have not yet passed.
    if (FrameIdle(t)) return;
    // The walk below sees every routine that goes on waiting on a clock, and the ones it resumes
    // that wait again tell their new time: the earliest is found again.
    earliestGame_ = earliestReal_ = std::numeric_limits<double>::infinity();
    ResumeWhere([&](RoutineState& s) {
        switch (s.wait) {
            case WaitKind::NextFrame:
                return s.frame < t.frameCount;
            case WaitKind::GameSeconds:
                if (t.time >= s.until - 1e-9) return true;
                earliestGame_ = std::min(earliestGame_, s.until);
                return false;
            case WaitKind::RealSeconds:
                if (t.unscaledTime >= s.until - 1e-9) return true;
                earliestReal_ = std::min(earliestReal_, s.until);
                return false;
            case WaitKind::Until:
                return s.condition && s.condition();
            default:
                return false;
        }
    });
}

void RoutineScheduler::ResumeFixedStep() {
    if (waiting_[static_cast<int>(WaitKind::FixedStep)] == 0 && Idle()) return;
    auto ready = [](RoutineState& s) { return s.wait == WaitKind::FixedStep; };
    // The routines waiting for this pass told so as they began to wait, since the last pass took
    // the list (no ended one has been let go of since, or the list is not relied on).
    const bool kept = fixedKept_ && Idle();
    fixedPass_.swap(fixedWaiting_);
    fixedWaiting_.clear();
    fixedKept_ = true;
    if (!kept) {
        fixedPass_.clear();
        ResumeWhere(ready);
        return;
    }
    // While the owners are known active, the walk would pass every other routine by: only these are
    // visited, in the order they are listed (started).
    const std::size_t n = running_.size();
    const std::uint64_t freedBefore = detail::freedObjects;
    const std::uint64_t offBefore = detail::switchedOffObjects;
    std::sort(fixedPass_.begin(), fixedPass_.end(),
              [](const RoutineState* a, const RoutineState* b) { return a->id < b->id; });
    std::uint64_t lastId = 0;
    for (RoutineState* s : fixedPass_) {
        if (!OwnersActive()) {
            // A resumed one freed or switched something off: from the one after it, every routine is
            // checked as the walk checks them.
            const auto after =
                std::upper_bound(running_.begin(), running_.begin() + static_cast<std::ptrdiff_t>(n), lastId,
                                 [](std::uint64_t id, const std::shared_ptr<RoutineState>& r) { return id < r->id; });
            WalkFrom(static_cast<std::size_t>(after - running_.begin()), n, ready);
            break;
        }
        lastId = s->id;
        if (s->done || !ready(*s)) continue;
        Resume(*s);
    }
    fixedPass_.clear();
    if (Idle()) return;  // nothing ended or was switched off: nothing to note or let go of
    FinishPass(freedBefore, offBefore);
}

void RoutineScheduler::ResumeEndOfFrame() {
    if (waiting_[static_cast<int>(WaitKind::EndOfFrame)] == 0 && Idle()) return;
    ResumeWhere([](RoutineState& s) { return s.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::StopAll() {
    for (auto& s : running_) {
        s->End();
        s->scheduler = nullptr;
        Release(*s);
        if (s->root) {
            s->root.destroy();
            s->root = {};
        }
    }
    running_.clear();
    for (int& w : waiting_) w = 0;
    fixedWaiting_.clear();
    fixedKept_ = false;
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const auto& s) { return !s->done; }));
}

}  // namespace engine

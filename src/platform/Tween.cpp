/*
 * Turns the public tween calls into records kept by the engine's TweenManager, which does the
 * running. A factory asks the manager to start a record and fills in what the call adds; the
 * handle it returns holds only an application number, a slot and a serial, and looks the record up
 * again on each use. Values of different types travel as four floats, with a kind and a bit mask
 * that say how to read them. Settings that shape the start of a tween count only until it has
 * started, and a tween inside a sequence refuses those that would change its timing.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <bit>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/TweenManager.h"

namespace engine {

using detail::TweenProperty;
using detail::TweenRecord;
using detail::TweenValue;
using detail::TweenValueKind;

namespace {

// The last manager looked up, by application: finding a system by type on every tween call adds up
// when thousands start in one frame.
struct CachedManager {
    // Generation of the engine that `manager` belongs to; the pointer is used only while this
    // matches the engine asked for.
    std::uint64_t app = 0;
    TweenManager* manager = nullptr;
};
// A plain global with no lock, so tween calls have to stay on one thread.
CachedManager g_cached;

// Used where a running engine is taken for granted, such as the factories. A new engine has
// another generation, so the cached pointer is passed over and replaced on the first call after a
// restart.
TweenManager& Manager() {
    Engine& e = Engine::Current();
    if (g_cached.manager && g_cached.app == e.generation()) return *g_cached.manager;
    TweenManager& m = e.GetSystem<TweenManager>();
    g_cached = {e.generation(), &m};
    return m;
}

// The manager of the application that made the handle, if it still runs.
TweenManager* ManagerFor(std::uint64_t app) {
    // 0 is the application number of a default-constructed handle. The test for a current engine
    // has to come before Engine::Current() is asked for one.
    if (app == 0 || !Engine::HasCurrent()) return nullptr;
    Engine& e = Engine::Current();
    // Slots and serials mean something only within one application: a handle kept from an earlier
    // run must not match a tween of the present one.
    if (e.generation() != app) return nullptr;
    if (g_cached.manager && g_cached.app == app) return g_cached.manager;
    TweenManager* m = e.FindSystem<TweenManager>();
    // Only a hit is remembered, so a manager that appears later is still found.
    if (m) g_cached = {app, m};
    return m;
}

// The V overloads pack a value from component 0 up and leave the rest at 0. Bit i of a tween's
// mask stands for v[i]: x, y, z are bits 0 to 2, and r, g, b, a are bits 0 to 3.
TweenValue V(Vector3 v) { return TweenValue{{v.x, v.y, v.z, 0.0f}}; }
TweenValue V(Color c) { return TweenValue{{c.r, c.g, c.b, c.a}}; }
TweenValue V(float f) { return TweenValue{{f, 0.0f, 0.0f, 0.0f}}; }
Color ToColorValue(const TweenValue& v) { return Color{v.v[0], v.v[1], v.v[2], v.v[3]}; }

// A goal for one component. The mask given with it must have the same bit set: MoveY pairs Axis(1,
// to) with 0b010.
TweenValue Axis(int axis, float value) {
    TweenValue v;
    v.v[axis] = value;
    return v;
}

void WarnNested() {
    Debug::LogWarning("Loops, delay, speed and clock of a tween inside a sequence are fixed when it is added");
}

}  // namespace

// The generation check cannot notice a manager that goes away while its engine still runs, so the
// cache would keep handing out a dead pointer without this call. The comparison leaves the entry
// alone if it belongs to another manager.
void detail::ForgetTweenManager(const TweenManager* manager) {
    if (g_cached.manager == manager) g_cached = {};
}

// ---- handles ----

TweenRecord* TweenHandle::Record() const {
    // Looked up afresh on every call: the serial tells this tween from a later one in the same
    // slot. The methods here use the pointer at once and do not keep it.
    TweenManager* m = ManagerFor(app_);
    return m ? m->Find(slot_, serial_) : nullptr;
}

bool TweenHandle::IsActive() const { return Record() != nullptr; }

bool TweenHandle::IsPlaying() const {
    const TweenRecord* r = Record();
    // Only the pause flag counts, so a tween still waiting out its delay is playing too.
    return r && !r->paused;
}

void TweenHandle::Kill(bool complete) {
    // The manager's Kill takes a bare slot, so the serial must be checked first; otherwise an old
    // handle could end whichever tween has the slot now.
    if (TweenManager* m = ManagerFor(app_); m && m->Find(slot_, serial_)) m->Kill(slot_, complete);
}

void TweenHandle::Pause() {
    if (TweenRecord* r = Record()) {
        if (r->nested) {
            Debug::LogWarning("A tween inside a sequence cannot be paused on its own: pause its sequence");
            return;
        }
        r->paused = true;
    }
}

void TweenHandle::Play() {
    // Needs no test for a sequence, unlike Pause: it can only clear the flag.
    if (TweenRecord* r = Record()) r->paused = false;
}

float TweenHandle::Duration() const {
    const TweenRecord* r = Record();
    // Until a speed-based tween starts, `duration` still holds the speed. Moving 10 units at speed
    // 5 reads 0 before the start and 10 / 5 = 2 seconds after it.
    if (!r || (r->speedBased && !r->started)) return 0.0f;
    return r->duration;
}

float TweenHandle::Elapsed() const {
    const TweenRecord* r = Record();
    return r ? r->loopPosition : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    const TweenRecord* r = Record();
    return r ? static_cast<int>(r->loopIndex) : 0;
}

WaitUntil TweenHandle::WaitForCompletion() const {
    // The condition outlives this call and often the handle too, which may be a temporary in the
    // co_await expression, so it keeps its own copy. A handle to nothing is inactive and ends the
    // wait at its first check; an endless loop ends it only when killed.
    const TweenHandle self = *this;
    return WaitUntil{[self] { return !self.IsActive(); }};
}

void TweenHandle::SetEaseImpl(Ease ease, float overshoot, float period) {
    if (TweenRecord* r = Record()) {
        r->ease = ease;
        r->overshoot = overshoot;
        r->period = period;
        // Drops an earlier custom curve, so that the last SetEase call decides.
        r->customEase = nullptr;
    }
}

void TweenHandle::SetCustomEaseImpl(std::function<float(float)> ease) {
    if (TweenRecord* r = Record()) {
        // Calling an empty std::function throws, so it is turned away here and not in the middle
        // of a tween pass.
        if (!ease) {
            Debug::LogError("SetEase was given an empty curve: the tween keeps its ease");
            return;
        }
        r->customEase = std::move(ease);
    }
}

void TweenHandle::SetLoopsImpl(int loops, LoopType type) {
    TweenRecord* r = Record();
    if (!r) return;
    if (r->nested) return WarnNested();
    // Any negative count means endless and 0 counts as 1: SetLoops(-5) is stored as -1,
    // SetLoops(0) as 1. There is no test for `started`, so the count can be changed on a running
    // tween.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
}

void TweenHandle::SetDelayImpl(float seconds) {
    TweenRecord* r = Record();
    if (!r) return;
    if (r->nested) return WarnNested();
    // Once the tween has started its delay is over, and the call is ignored without a warning. A
    // negative delay becomes 0.
    if (!r->started) r->delay = std::max(0.0f, seconds);
}

void TweenHandle::SetUpdateImpl(bool unscaledTime) {
    TweenRecord* r = Record();
    if (!r) return;
    if (r->nested) return WarnNested();
    r->unscaled = unscaledTime;
}

void TweenHandle::SetTargetImpl(Object& target) {
    // SetLink also takes a bare slot, hence the same serial check as in Kill.
    if (TweenManager* m = ManagerFor(app_); m && m->Find(slot_, serial_)) m->SetLink(slot_, target);
}

// There is one function of each sort, so a second call replaces the first and an empty function
// removes it. Tweens inside a sequence accept callbacks as well.
void TweenHandle::SetCallbackImpl(Callback which, std::function<void()> fn) {
    TweenRecord* r = Record();
    if (!r) return;
    switch (which) {
        case Callback::Start:
            r->onStart = std::move(fn);
            break;
        case Callback::Update:
            r->onUpdate = std::move(fn);
            break;
        case Callback::StepComplete:
            r->onStepComplete = std::move(fn);
            break;
        case Callback::Complete:
            r->onComplete = std::move(fn);
            break;
        case Callback::Kill:
            r->onKill = std::move(fn);
            break;
    }
}

// ---- transforms ----

namespace {

// Common start of the transform tweens. `mask` names the axes to drive, and the transform is
// handed over as the tween's object. Rotations come through here as well, with Euler angles as
// their goal.
Tween TransformTween(TweenProperty p, std::uint8_t mask, Transform& t, TweenValue end, float duration) {
    return Manager().StartTween(p, TweenValueKind::Vector3, mask, &t, end, duration);
}

}  // namespace

Tween Tween::Move(Transform& t, Vector3 to, float d) {
    return TransformTween(TweenProperty::Position, 0b111, t, V(to), d);
}
Tween Tween::MoveX(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::Position, 0b001, t, Axis(0, to), d);
}
Tween Tween::MoveY(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::Position, 0b010, t, Axis(1, to), d);
}
Tween Tween::MoveZ(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::Position, 0b100, t, Axis(2, to), d);
}
Tween Tween::LocalMove(Transform& t, Vector3 to, float d) {
    return TransformTween(TweenProperty::LocalPosition, 0b111, t, V(to), d);
}
Tween Tween::LocalMoveX(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::LocalPosition, 0b001, t, Axis(0, to), d);
}
Tween Tween::LocalMoveY(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::LocalPosition, 0b010, t, Axis(1, to), d);
}
Tween Tween::LocalMoveZ(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::LocalPosition, 0b100, t, Axis(2, to), d);
}
Tween Tween::Scale(Transform& t, Vector3 to, float d) {
    return TransformTween(TweenProperty::LocalScale, 0b111, t, V(to), d);
}
// Still a tween of three axes, so its start is set with From(Vector3); From(float) is refused for
// it.
Tween Tween::Scale(Transform& t, float uniform, float d) { return Scale(t, Vector3{uniform, uniform, uniform}, d); }
Tween Tween::ScaleX(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::LocalScale, 0b001, t, Axis(0, to), d);
}
Tween Tween::ScaleY(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::LocalScale, 0b010, t, Axis(1, to), d);
}
Tween Tween::ScaleZ(Transform& t, float to, float d) {
    return TransformTween(TweenProperty::LocalScale, 0b100, t, Axis(2, to), d);
}

Tween Tween::Rotate(Transform& t, Vector3 eulerTo, float d, RotateMode mode) {
    Tween tw = TransformTween(TweenProperty::Rotation, 0b111, t, V(eulerTo), d);
    // Setting the mode after the start is in time, because the tween does not read its start value
    // until it first moves.
    if (TweenRecord* r = tw.Record()) r->rotateMode = mode;
    return tw;
}

Tween Tween::LocalRotate(Transform& t, Vector3 eulerTo, float d, RotateMode mode) {
    Tween tw = TransformTween(TweenProperty::LocalRotation, 0b111, t, V(eulerTo), d);
    if (TweenRecord* r = tw.Record()) r->rotateMode = mode;
    return tw;
}

// ---- getters and setters ----

Tween Tween::ToColor(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
    return MakeTo(owner, std::move(get), std::move(set), to, d);
}

Tween Tween::Fade(Object* owner, std::function<Color()> get, std::function<void(Color)> set, float alpha, float d) {
    // The empty handle returned on an error belongs to no application, so settings chained onto it
    // do nothing. The same goes for the other factories that check their functions.
    if (!get || !set) {
        Debug::LogError("Tween::Fade needs a getter and a setter");
        return Tween{};
    }
    // Mask 0b1000 is component 3, alpha, which is where Axis(3, alpha) puts the goal. The getter
    // and setter still deal in whole colours.
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Color, 0b1000, owner, Axis(3, alpha), d);
    TweenRecord* r = tw.Record();
    // The caller's functions are moved into wrappers that the record owns, so whatever they
    // captured lives on with them. The wrappers translate between the caller's type and the four
    // floats.
    r->get = [g = std::move(get)] { return V(g()); };
    r->set = [s = std::move(set)](const TweenValue& v) { s(ToColorValue(v)); };
    return tw;
}

// Runs as an ordinary float tween; nothing here limits the goal to the range 0 to 1.
Tween Tween::FillAmount(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float d) {
    return MakeTo(owner, std::move(get), std::move(set), to, d);
}

Tween Tween::MakeTo(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float d) {
    if (!get || !set) {
        Debug::LogError("Tween::To needs a getter and a setter");
        return Tween{};
    }
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Float, 0b0001, owner, V(to), d);
    TweenRecord* r = tw.Record();
    r->get = [g = std::move(get)] { return V(g()); };
    r->set = [s = std::move(set)](const TweenValue& v) { s(v.v[0]); };
    return tw;
}

// Whole numbers run as floats, which hold them exactly up to 16,777,216.
Tween Tween::MakeTo(Object* owner, std::function<int()> get, std::function<void(int)> set, int to, float d) {
    if (!get || !set) {
        Debug::LogError("Tween::To needs a getter and a setter");
        return Tween{};
    }
    Tween tw =
        Manager().StartTween(TweenProperty::Custom, TweenValueKind::Int, 0b0001, owner, V(static_cast<float>(to)), d);
    TweenRecord* r = tw.Record();
    r->get = [g = std::move(get)] { return V(static_cast<float>(g())); };
    // Rounded on the way out only, so the steps stay smooth inside: 37% of the way from 0 to 10 is
    // 3.7 and the setter gets 4.
    r->set = [s = std::move(set)](const TweenValue& v) { s(Mathf::RoundToInt(v.v[0])); };
    return tw;
}

Tween Tween::MakeTo(Object* owner, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                    float d) {
    if (!get || !set) {
        Debug::LogError("Tween::To needs a getter and a setter");
        return Tween{};
    }
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Vector3, 0b0111, owner, V(to), d);
    TweenRecord* r = tw.Record();
    r->get = [g = std::move(get)] { return V(g()); };
    r->set = [s = std::move(set)](const TweenValue& v) { s(Vector3{v.v[0], v.v[1], v.v[2]}); };
    return tw;
}

Tween Tween::MakeTo(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
    if (!get || !set) {
        Debug::LogError("Tween::To needs a getter and a setter");
        return Tween{};
    }
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Color, 0b1111, owner, V(to), d);
    TweenRecord* r = tw.Record();
    r->get = [g = std::move(get)] { return V(g()); };
    r->set = [s = std::move(set)](const TweenValue& v) { s(ToColorValue(v)); };
    return tw;
}

// ---- plain values ----

Tween Tween::Value(float from, float to, float d, std::function<void(float)> onValue) {
    if (!onValue) {
        Debug::LogError("Tween::Value needs a function to hand the value to");
        return Tween{};
    }
    // No object is given, so nothing but its end or a kill stops this tween unless SetTarget ties
    // it to one. Whatever `onValue` captured by reference has to last that long.
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Float, 0b0001, nullptr, V(to), d);
    TweenRecord* r = tw.Record();
    r->from = V(from);
    // There is no getter to read a start value from, so the start must be marked as given.
    r->hasFrom = true;
    r->set = [s = std::move(onValue)](const TweenValue& v) { s(v.v[0]); };
    return tw;
}

Tween Tween::Value(int from, int to, float d, std::function<void(int)> onValue) {
    if (!onValue) {
        Debug::LogError("Tween::Value needs a function to hand the value to");
        return Tween{};
    }
    Tween tw =
        Manager().StartTween(TweenProperty::Custom, TweenValueKind::Int, 0b0001, nullptr, V(static_cast<float>(to)), d);
    TweenRecord* r = tw.Record();
    r->from = V(static_cast<float>(from));
    r->hasFrom = true;
    r->set = [s = std::move(onValue)](const TweenValue& v) { s(Mathf::RoundToInt(v.v[0])); };
    return tw;
}

Tween Tween::Value(Vector3 from, Vector3 to, float d, std::function<void(Vector3)> onValue) {
    if (!onValue) {
        Debug::LogError("Tween::Value needs a function to hand the value to");
        return Tween{};
    }
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Vector3, 0b0111, nullptr, V(to), d);
    TweenRecord* r = tw.Record();
    r->from = V(from);
    r->hasFrom = true;
    r->set = [s = std::move(onValue)](const TweenValue& v) { s(Vector3{v.v[0], v.v[1], v.v[2]}); };
    return tw;
}

Tween Tween::Value(Color from, Color to, float d, std::function<void(Color)> onValue) {
    if (!onValue) {
        Debug::LogError("Tween::Value needs a function to hand the value to");
        return Tween{};
    }
    Tween tw = Manager().StartTween(TweenProperty::Custom, TweenValueKind::Color, 0b1111, nullptr, V(to), d);
    TweenRecord* r = tw.Record();
    r->from = V(from);
    r->hasFrom = true;
    r->set = [s = std::move(onValue)](const TweenValue& v) { s(ToColorValue(v)); };
    return tw;
}

// A tween of no length that drives no property: the delay does the waiting and the completion
// callback does the work. Killing the handle before then cancels the call, while Kill(true) runs
// it early.
Tween Tween::DelayedCall(float delay, std::function<void()> fn, bool unscaledTime) {
    Tween tw = Manager().StartTween(TweenProperty::None, TweenValueKind::Float, 0, nullptr, TweenValue{}, 0.0f);
    TweenRecord* r = tw.Record();
    r->delay = std::max(0.0f, delay);
    r->unscaled = unscaledTime;
    r->onComplete = std::move(fn);
    return tw;
}

Sequence Tween::NewSequence() { return Manager().StartSequence(); }

// ---- tween-only settings ----

Tween& Tween::SetSpeedBased(bool speedBased) {
    TweenRecord* r = Record();
    if (!r) return *this;
    if (r->nested) {
        WarnNested();
        return *this;
    }
    // The speed is turned into a duration when the tween starts, so a later change would come too
    // late and is ignored.
    if (!r->started) r->speedBased = speedBased;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Allowed inside a sequence too, as long as the tween has not started. With it, MoveX to 2
    // from x = 3 ends at 5.
    if (TweenRecord* r = Record(); r && !r->started) r->relative = relative;
    return *this;
}

namespace {

// Shared test of the From overloads. A tween that has gone is passed over silently, a started one
// gets a warning, and one without a property, such as a delayed call, has no value to start from.
bool CanTakeFrom(TweenRecord* r) {
    if (!r) return false;
    if (r->started) {
        Debug::LogWarning("From() comes too late: the tween has already started");
        return false;
    }
    return r->property != TweenProperty::None;
}

}  // namespace

Tween& Tween::From(float value) {
    TweenRecord* r = Record();
    if (!CanTakeFrom(r)) return *this;
    if (r->kind == TweenValueKind::Float || r->kind == TweenValueKind::Int) {
        r->from.v[0] = value;
    } else if (std::popcount(static_cast<unsigned>(r->mask)) == 1) {
        // The lowest set bit is the component's index: 0b010 gives 1, the y axis, and a fade's
        // 0b1000 gives 3.
        r->from.v[std::countr_zero(static_cast<unsigned>(r->mask))] = value;  // one axis, or a fade's alpha
    } else {
        Debug::LogError("From(float) does not fit a tween of several components");
        // Leaves before `hasFrom` is set, so the tween still starts from its present value.
        return *this;
    }
    r->hasFrom = true;
    // Comes last because it applies the value at once and needs the start stored first. The
    // manager cannot be null here: Record() has just found the tween through it.
    ManagerFor(app_)->ApplyFrom(slot_);
    return *this;
}

Tween& Tween::From(int value) { return From(static_cast<float>(value)); }

Tween& Tween::From(Vector3 value) {
    TweenRecord* r = Record();
    if (!CanTakeFrom(r)) return *this;
    // The kind is tested and not the mask, so a single-axis tween such as MoveX accepts a Vector3
    // too.
    if (r->kind != TweenValueKind::Vector3) {
        Debug::LogError("From(Vector3) does not fit this tween's value");
        return *this;
    }
    r->from = V(value);
    r->hasFrom = true;
    ManagerFor(app_)->ApplyFrom(slot_);
    return *this;
}

Tween& Tween::From(Color value) {
    TweenRecord* r = Record();
    if (!CanTakeFrom(r)) return *this;
    // A fade is of this kind as well and accepts a whole colour.
    if (r->kind != TweenValueKind::Color) {
        Debug::LogError("From(Color) does not fit this tween's value");
        return *this;
    }
    r->from = V(value);
    r->hasFrom = true;
    ManagerFor(app_)->ApplyFrom(slot_);
    return *this;
}

// ---- the running set ----

int Tween::KillAll(bool complete) { return Engine::HasCurrent() ? Manager().KillAll(complete) : 0; }
int Tween::KillAllOf(const Object& target, bool complete) {
    return Engine::HasCurrent() ? Manager().KillAllOf(target, complete) : 0;
}
bool Tween::IsTweening(const Object& target) { return Engine::HasCurrent() && Manager().IsTweening(target); }
int Tween::ActiveCount() { return Engine::HasCurrent() ? Manager().ActiveCount() : 0; }
// Goes straight to Manager(), so an engine must be running.
void Tween::SetCapacity(int tweens, int sequences) { Manager().SetCapacity(tweens, sequences); }

// ---- sequences ----

Sequence& Sequence::Append(const TweenHandle& t) {
    // Record() guards the manager pointer as well. If the sequence has gone, `t` is not handed
    // over and goes on as a tween of its own. The building calls below follow the same pattern.
    if (Record()) ManagerFor(app_)->AddToSequence(slot_, TweenManager::Place::Append, 0.0f, t);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& t) {
    if (Record()) ManagerFor(app_)->AddToSequence(slot_, TweenManager::Place::Join, 0.0f, t);
    return *this;
}
Sequence& Sequence::Insert(float at, const TweenHandle& t) {
    // The one placement that brings its own time; the others pass 0 and are placed by their Place
    // value.
    if (Record()) ManagerFor(app_)->AddToSequence(slot_, TweenManager::Place::Insert, at, t);
    return *this;
}
Sequence& Sequence::Prepend(const TweenHandle& t) {
    if (Record()) ManagerFor(app_)->AddToSequence(slot_, TweenManager::Place::Prepend, 0.0f, t);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // The last argument picks the end: false adds the pause after everything, true puts it in
    // front.
    if (Record()) ManagerFor(app_)->AddIntervalToSequence(slot_, seconds, false);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (Record()) ManagerFor(app_)->AddIntervalToSequence(slot_, seconds, true);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // true asks for the end of the timeline, so the 0 is not a position; InsertCallback passes
    // false together with a real time.
    if (Record()) ManagerFor(app_)->AddCallbackToSequence(slot_, 0.0f, true, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    if (Record()) ManagerFor(app_)->AddCallbackToSequence(slot_, at, false, std::move(fn));
    return *this;
}

}  // namespace engine

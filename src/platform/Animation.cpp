/*
 * Runs state machines that pose game objects and raise timed events. An AnimatorController holds
 * parameters, states and transitions by name and resolves those names to indices; each Animator
 * keeps its own parameter values, current state and time in that state. AnimatorSystem calls Tick
 * once a frame, which moves the time on, runs events, looks for a transition and samples the pose.
 * Most of the extra state is caching: the index of the current state, and a record that the last
 * search found nothing to fire. Code that changes parameters or the state has to invalidate these
 * through paramsVersion_ and stateIndexFor_.
 */
#include "platform/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Debug.h"
#include "platform/Engine.h"

namespace engine {

// Advances every enabled animator once a frame, after the updates and routines.
class AnimatorSystem : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Animators;
    explicit AnimatorSystem(Engine& e) : engine_(e) {}

    TickingList<Animator, &Animator::tick_> animators;

    void OnAfterUpdate() override {
        animators.Sweep();
        const TimeState& t = engine_.time();
        animators.ForEach([&](Animator& a) {
            // An animator in UnscaledTime mode takes the unscaled step, so slowing or stopping
            // game time does not affect it.
            a.Tick(a.updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
        });
    }

  private:
    Engine& engine_;
};

namespace {
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
// currentState returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;
}  // namespace

// ---- controller ----

AnimatorController& AnimatorController::AddParameter(std::string paramName, AnimatorParameterType type) {
    AnimatorParameter p;
    p.name = std::move(paramName);
    p.type = type;
    parameters.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::AddState(AnimatorState state) {
    states.push_back(std::move(state));
    return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
    transitions.push_back(std::move(t));
    return *this;
}

// With duplicate names the first wins, as in StateIndex. The pointer leads into the vector and is
// invalid once AddState makes it grow.
const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
    for (const auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view paramName) const {
    for (const auto& p : parameters)
        if (p.name == paramName) return &p;
    return nullptr;
}

int AnimatorController::StateIndex(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Turns the names in transitions and states into indices, so that the search each frame compares
// integers instead of strings. The tables run parallel to the vectors they come from: entry i
// belongs to transition or state i.
const AnimatorController::Resolved& AnimatorController::Resolve() const {
    Resolved& r = resolved_;
    auto parameterAt = [&](std::string_view paramName) {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name == paramName) return static_cast<int>(i);
        return kMissing;
    };
    auto stateAt = [&](std::string_view stateName) {
        const int i = StateIndex(stateName);
        return i < 0 ? kMissing : i;
    };
    // Starts from blank tables, since every entry below is appended.
    r = Resolved{};
    for (const auto& t : transitions) {
        // An empty source name means any state, while an unknown one becomes kMissing, so a
        // misspelt source does not turn into an any-state transition.
        r.from.push_back(t.from.empty() ? kAny : stateAt(t.from));
        r.to.push_back(stateAt(t.to));
        std::vector<int> conditions;
        // One index per condition, kMissing included, so conditionParameter[i][k] stays in step
        // with conditions[k] of transition i.
        for (const auto& cond : t.conditions) conditions.push_back(parameterAt(cond.parameter));
        r.conditionParameter.push_back(std::move(conditions));
    }
    for (const auto& st : states)
        r.speedParameter.push_back(st.speedParameter.empty() ? kMissing : parameterAt(st.speedParameter));
    // The sizes the tables were built from; TryTransitions uses the transition count as its loop
    // bound.
    r.states = states.size();
    r.parameters = parameters.size();
    r.transitions = transitions.size();
    r.made = true;
    return r;
}

// ---- animator ----

void Animator::OnEnable() { gameObject().engine().GetSystem<AnimatorSystem>().animators.Start(*this); }

void Animator::OnDisable() {
    decltype(AnimatorSystem::animators)::Stop(*this);
    // A pooled body comes back alive: its "Dead" flag must not survive the trip through the pool.
    if (!keepAnimatorStateOnDisable) Rebind();
}

// Compares controller addresses, so assigning another controller takes effect at the next use,
// with parameters and state starting over.
void Animator::EnsureBound() {
    if (!bound_ || boundController_ != runtimeAnimatorController.get()) Rebind();
}

// Rebuilds the parameters from the controller's defaults and returns to its first state at time
// zero. Parameter values are lost, but the set counts survive, so TriggerSetCount keeps rising
// across rebinds.
void Animator::Rebind() {
    std::vector<Param> fresh;
    const AnimatorController* c = runtimeAnimatorController.get();
    if (c) {
        // Every new member binds its animator as it joins: one allocation, and nothing to carry over
        // on a first binding.
        fresh.reserve(c->parameters.size() + params_.size());
        for (const auto& p : c->parameters) {
            // Copied in the controller's order, because the indices from Resolve are used directly
            // on params_.
            Param q{p.name, p.type, p.defaultFloat, p.defaultInt, p.defaultBool, 0};
            if (!params_.empty())
                if (const Param* old = Find(p.name)) q.setCount = old->setCount;
            fresh.push_back(std::move(q));
        }
    }
    // Parameters the controller does not declare are kept with cleared values and go to the end.
    // With three declared and one extra, the declared ones hold places 0 to 2 and the extra one
    // place 3.
    for (const auto& old : params_) {
        if (c && c->FindParameter(old.name)) continue;
        fresh.push_back(Param{old.name, old.type, 0, 0, false, old.setCount});
    }
    // Replaced only now, because the loops above still read the old list.
    params_ = std::move(fresh);
    // Makes any earlier finding that no transition can fire out of date.
    ++paramsVersion_;
    state_ = (c && !c->states.empty()) ? c->states.front().name : std::string();
    // Null marks the cached state index as stale, to be looked up again by name.
    stateIndexFor_ = nullptr;
    stateTime_ = 0;
    bound_ = true;
    boundController_ = c;
    boundParameters_ = c ? c->parameters.size() : 0;
}

const Animator::Param* Animator::Find(std::string_view param) const {
    for (const auto& p : params_)
        if (p.name == param) return &p;
    return nullptr;
}

// Finds a parameter for writing. An unknown name is added with the requested type, so setting
// works without a controller; a known name of another type yields null and the setter does
// nothing. The pointer holds only until params_ is next changed in size or replaced.
Animator::Param* Animator::Lookup(std::string_view param, AnimatorParameterType type) {
    EnsureBound();
    for (auto& p : params_) {
        if (p.name != param) continue;
        if (p.type != type) {
            Debug::LogWarning(fmt::format("Animator on '{}': parameter '{}' is a {}, not a {}", name(), param,
                                          TypeName(p.type), TypeName(type)));
            return nullptr;
        }
        return &p;
    }
    params_.push_back(Param{std::string(param), type, 0, 0, false, 0});
    // A new parameter can change the outcome of a condition: IfNot fails while its parameter does
    // not exist and holds once it exists as false.
    ++paramsVersion_;
    return &params_.back();
}

void Animator::SetBool(std::string_view param, bool value) {
    if (Param* p = Lookup(param, AnimatorParameterType::Bool)) Change(p->b, value);
}
void Animator::SetFloat(std::string_view param, float value) {
    if (Param* p = Lookup(param, AnimatorParameterType::Float)) Change(p->f, value);
}
void Animator::SetInteger(std::string_view param, int value) {
    if (Param* p = Lookup(param, AnimatorParameterType::Int)) Change(p->i, value);
}
void Animator::SetTrigger(std::string_view param) {
    if (Param* p = Lookup(param, AnimatorParameterType::Trigger)) {
        Change(p->b, true);
        // Counts calls, not changes, so setting a trigger twice before a transition consumes it
        // adds two.
        ++p->setCount;
    }
}
void Animator::ResetTrigger(std::string_view param) {
    if (Param* p = Lookup(param, AnimatorParameterType::Trigger)) Change(p->b, false);
}

// Getters are const and do not bind. A parameter not yet in params_ reads as the controller's
// default, and one of another type as false; the float and integer getters follow the same pattern
// with zero.
bool Animator::GetBool(std::string_view param) const {
    const Param* p = Find(param);
    if (p && p->type == AnimatorParameterType::Bool) return p->b;
    if (!p && runtimeAnimatorController)
        if (const auto* d = runtimeAnimatorController->FindParameter(param)) return d->defaultBool;
    return false;
}
float Animator::GetFloat(std::string_view param) const {
    const Param* p = Find(param);
    if (p && p->type == AnimatorParameterType::Float) return p->f;
    if (!p && runtimeAnimatorController)
        if (const auto* d = runtimeAnimatorController->FindParameter(param)) return d->defaultFloat;
    return 0.0f;
}
int Animator::GetInteger(std::string_view param) const {
    const Param* p = Find(param);
    if (p && p->type == AnimatorParameterType::Int) return p->i;
    if (!p && runtimeAnimatorController)
        if (const auto* d = runtimeAnimatorController->FindParameter(param)) return d->defaultInt;
    return 0;
}
bool Animator::GetTrigger(std::string_view param) const {
    const Param* p = Find(param);
    // No fallback to the controller here: a trigger that was not set reads as false.
    return p && p->type == AnimatorParameterType::Trigger && p->b;
}
int Animator::TriggerSetCount(std::string_view param) const {
    const Param* p = Find(param);
    return p ? p->setCount : 0;
}

const std::string& Animator::currentState() const {
    // Before binding, or after a change of controller, this reports the state Rebind would start
    // in, without binding.
    if (!bound_ || boundController_ != runtimeAnimatorController.get()) {
        const AnimatorController* c = runtimeAnimatorController.get();
        return (c && !c->states.empty()) ? c->states.front().name : kNoState;
    }
    return state_;
}

// Caches the index along with the controller and state count it was found for, so that a change of
// either can be noticed. The index is -1 when the controller has no state of that name.
void Animator::LookUpStateIndex(const AnimatorController& c) const {
    stateIndex_ = c.StateIndex(state_);
    stateIndexFor_ = &c;
    stateIndexStates_ = c.states.size();
}

const AnimatorState* Animator::CurrentStateData() const {
    const int i = CurrentStateIndex();
    return i < 0 ? nullptr : &runtimeAnimatorController->states[static_cast<std::size_t>(i)];
}

float Animator::normalizedTime() const {
    const AnimatorState* s = CurrentStateData();
    // A state without data counts as one second long, so its time in seconds is also its
    // normalized time.
    const float length = s ? s->length : 1.0f;
    // Not wrapped for loops: five seconds into a two-second state gives 2.5, which lets an exit
    // time lie beyond the first cycle.
    return length > 0 ? stateTime_ / length : 0.0f;
}

void Animator::Enter(const AnimatorState* state, std::string_view stateName, float normalizedTimeAt) {
    state_ = std::string(stateName);
    stateIndexFor_ = nullptr;
    const float length = state ? state->length : 1.0f;
    // Converts the normalized start to seconds: 0.25 of a two-second state starts at 0.5. Negative
    // starts become zero.
    stateTime_ = std::max(0.0f, normalizedTimeAt) * length;
    ++stateChanges_;
}

void Animator::Play(std::string_view state) {
    EnsureBound();
    // Asking for the state already playing leaves its time alone; the overload with a time
    // restarts it.
    if (state_ == state) return;
    Play(state, 0.0f);
}

void Animator::Play(std::string_view state, float normalizedTimeAt) {
    EnsureBound();
    const AnimatorState* s = nullptr;
    // Without a controller, or with one that has no states, any name is accepted. Otherwise an
    // unknown name leaves the current state playing.
    if (runtimeAnimatorController && !runtimeAnimatorController->states.empty()) {
        s = runtimeAnimatorController->FindState(state);
        if (!s) {
            Debug::LogWarning(fmt::format("Animator on '{}': controller '{}' has no state '{}'", name(),
                                          runtimeAnimatorController->name, state));
            return;
        }
    }
    Enter(s, state, normalizedTimeAt);
}

// A condition on a parameter that does not exist fails in every mode, IfNot included.
bool Animator::Holds(const AnimatorCondition& c) const {
    const Param* p = Find(c.parameter);
    return p && Holds(*p, c);
}

// A mode that does not suit the parameter's type gives false: Equals on a float, for example, does
// not hold even when the values match.
bool Animator::Holds(const Param& p, const AnimatorCondition& c) {
    using M = AnimatorCondition::Mode;
    switch (p.type) {
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            return c.mode == M::If ? p.b : (c.mode == M::IfNot ? !p.b : false);
        case AnimatorParameterType::Float:
            return c.mode == M::Greater ? p.f > c.threshold : (c.mode == M::Less ? p.f < c.threshold : false);
        case AnimatorParameterType::Int:
            switch (c.mode) {
                case M::Greater:
                    // Thresholds are floats, so integers are compared as floats, exact up to
                    // 16777216.
                    return static_cast<float>(p.i) > c.threshold;
                case M::Less:
                    return static_cast<float>(p.i) < c.threshold;
                case M::Equals:
                    return static_cast<float>(p.i) == c.threshold;
                case M::NotEqual:
                    return static_cast<float>(p.i) != c.threshold;
                default:
                    return false;
            }
    }
    return false;
}

// Fires at most one transition and returns true if it did. A search by index that finds nothing
// records under which conditions that result stays valid, so that later ticks can skip it.
bool Animator::TryTransitions() {
    const AnimatorController* c = runtimeAnimatorController.get();
    if (!c) return false;
    const int current = CurrentStateIndex();
    const AnimatorState* playing = current < 0 ? nullptr : &c->states[static_cast<std::size_t>(current)];
    // The same fallback of one second as in normalizedTime.
    const float length = playing ? playing->length : 1.0f;
    const float nt = length > 0 ? stateTime_ / length : 0.0f;
    if (current >= 0 && StillQuiet(*c, current, nt)) return false;
    const AnimatorController::Resolved& r = c->resolved();
    const bool inPlace = ParamsInPlace(*c);
    // Consumes the triggers named in the transition's conditions and then enters the target.
    // Triggers it does not name stay set and can fire a later transition.
    auto fire = [&](const AnimatorTransition& t, const AnimatorState* to) {
        for (const auto& cond : t.conditions)
            for (auto& p : params_)
                if (p.name == cond.parameter && p.type == AnimatorParameterType::Trigger) Change(p.b, false);
        Enter(to, to->name, 0.0f);
    };
    if (current < 0) {
        // Playing a state the controller does not have: by name, as the states are named.
        auto tryOne = [&](const AnimatorTransition& t) {
            // Exit times are in normalized time: 1.5 on a looping state waits for one and a half
            // cycles.
            if (t.hasExitTime && nt < t.exitTime) return false;
            for (const auto& cond : t.conditions)
                if (!Holds(cond)) return false;
            const AnimatorState* to = c->FindState(t.to);
            if (!to) return false;
            fire(t, to);
            return true;
        };
        for (const auto& t : c->transitions)
            if (t.from.empty() && t.to != state_ && tryOne(t)) return true;
        for (const auto& t : c->transitions)
            if (!t.from.empty() && t.from == state_ && tryOne(t)) return true;
        // Nothing is recorded on this path, so a state unknown to the controller is searched again
        // at each tick.
        return false;
    }
    // By place: the first parameter of a name is at its place in the controller.
    auto tryOne = [&](std::size_t i) {
        const AnimatorTransition& t = c->transitions[i];
        // The target name was not found in the controller, so there is nothing to enter.
        if (r.to[i] < 0) return false;
        if (t.hasExitTime && nt < t.exitTime) return false;
        for (std::size_t k = 0; k < t.conditions.size(); ++k) {
            // The index is used only while params_ matches the controller's order; otherwise, or
            // for an undeclared parameter, the condition is checked by name.
            const int at = r.conditionParameter[i][k];
            if (!(inPlace && at >= 0 ? Holds(params_[static_cast<std::size_t>(at)], t.conditions[k])
                                     : Holds(t.conditions[k])))
                return false;
        }
        fire(t, &c->states[static_cast<std::size_t>(r.to[i])]);
        return true;
    };
    // Any-state transitions first, and never back into the state already playing.
    for (std::size_t i = 0; i < r.transitions; ++i)
        if (r.from[i] == AnimatorController::kAny && r.to[i] != current && tryOne(i)) return true;
    // Within each pass the order in the controller decides: the first transition whose conditions
    // hold wins.
    for (std::size_t i = 0; i < r.transitions; ++i)
        if (r.from[i] == current && tryOne(i)) return true;
    // Quiet until a value or the state changes, or the earliest exit time among those that could fire.
    float until = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < r.transitions; ++i) {
        const AnimatorTransition& t = c->transitions[i];
        const bool candidate = (r.from[i] == AnimatorController::kAny && r.to[i] != current) || r.from[i] == current;
        // In normalized time. With no exit time among the candidates this stays infinite, and only
        // a changed value or state restarts the search. An exit time already passed, whose
        // conditions failed, keeps the search running at each tick.
        if (candidate && t.hasExitTime) until = std::min(until, t.exitTime);
    }
    // The result holds for this controller, state, parameter version and transition count; a
    // difference in any of them makes Tick take the full path.
    quietFor_ = c;
    quietState_ = current;
    quietVersion_ = paramsVersion_;
    quietTransitions_ = c->transitions.size();
    quietUntil_ = until;
    return false;
}

float Animator::cycleFraction() const {
    const AnimatorState* s = CurrentStateData();
    const float length = s ? s->length : 1.0f;
    if (length <= 0) return 0;
    // A state that does not loop stays at 1 once it has ended.
    if (s && !s->loop) return std::clamp(stateTime_ / length, 0.0f, 1.0f);
    // Five seconds into a two-second loop leaves a remainder of one second, so 0.5.
    const float f = std::fmod(stateTime_, length) / length;
    return f < 0 ? f + 1 : f;
}

void Animator::Tick(float dt) {
    // The usual frame: bound to its controller, playing one of its states at a plain speed, with no
    // events and no pose function, and nothing that decides a transition changed since the last
    // search found none to fire. Its time moves on; the search runs only once an exit time is due.
    const AnimatorController* c = runtimeAnimatorController.get();
    if (c && bound_ && boundController_ == c && stateIndexFor_ == c && stateIndex_ >= 0 &&
        stateIndexStates_ == c->states.size() && quietFor_ == c && quietState_ == stateIndex_ &&
        quietVersion_ == paramsVersion_ && quietTransitions_ == c->transitions.size()) {
        const AnimatorState& s = c->states[static_cast<std::size_t>(stateIndex_)];
        if (s.speedParameter.empty() && s.events.empty() && !s.sample) {
            // A negative speed plays backwards but stops at zero and does not wrap to the end.
            stateTime_ = std::max(0.0f, stateTime_ + dt * speed * s.speed);
            if (!s.loop) stateTime_ = std::min(stateTime_, s.length);
            // With a length of two seconds and an exit time of 0.75, the search starts again at
            // 1.5 seconds.
            if ((s.length > 0 ? stateTime_ / s.length : 0.0f) < quietUntil_) return;
            // The state left has no pose function on this path, so sampling is needed only when
            // another state was entered.
            if (TryTransitions()) Sample(CurrentStateData());
            return;
        }
    }
    FullTick(dt);
}

void Animator::Sample(const AnimatorState* s) {
    if (s && s->sample) {
        float at = stateTime_;
        // The pose function gets seconds within the cycle: five seconds into a two-second loop is
        // passed as 1.
        if (s->loop && s->length > 0) at = std::fmod(stateTime_, s->length);
        s->sample(gameObject(), at);
    }
}

// The general step, in a fixed order: time, events, transitions, pose. Events therefore run before
// a transition can leave the state, and a state entered here is posed in the same tick.
void Animator::FullTick(float dt) {
    EnsureBound();
    const int index = CurrentStateIndex();
    const AnimatorState* s = index < 0 ? nullptr : &runtimeAnimatorController->states[static_cast<std::size_t>(index)];
    float stateSpeed = s ? s->speed : 1.0f;
    if (s && !s->speedParameter.empty()) {
        const AnimatorController& c = *runtimeAnimatorController;
        const int at = c.resolved().speedParameter[static_cast<std::size_t>(index)];
        if (ParamsInPlace(c) && at >= 0) {
            const Param& p = params_[static_cast<std::size_t>(at)];
            // A parameter of another type counts as zero and halts the state, the same result
            // GetFloat gives below.
            stateSpeed *= p.type == AnimatorParameterType::Float ? p.f : 0.0f;
        } else {
            stateSpeed *= GetFloat(s->speedParameter);
        }
    }
    const float before = stateTime_;
    stateTime_ = std::max(0.0f, stateTime_ + dt * speed * stateSpeed);
    if (s && !s->loop) stateTime_ = std::min(stateTime_, s->length);
    // Events fire only when time moved forward, so neither a paused nor a backward-playing state
    // raises them.
    const bool evented = s && !s->events.empty() && s->length > 0 && stateTime_ > before;
    if (evented) {
        // Each event once for every cycle its point was passed in this step; a handler may change the
        // state or the controller, so the controller is held while its events are walked.
        const std::string stateName = state_;
        const std::shared_ptr<const AnimatorController> held = runtimeAnimatorController;
        const float after = stateTime_;
        for (const AnimationEvent& ev : s->events) {
            const float at = ev.time * s->length;
            // Counts how often the event's point has been passed by time t. For an event at 0.5 s
            // in a two-second loop, a step from 0.4 to 4.6 goes from -1 to 2, so three passes: at
            // 0.5, 2.5 and 4.5.
            const auto cycles = [&](float t) { return std::floor((t - at) / s->length); };
            // Without looping the point can be passed once; `before < at` keeps an event from
            // firing again when a step starts exactly on it.
            int passed = s->loop ? static_cast<int>(cycles(after) - cycles(before)) : (before < at && after >= at);
            // An event at the very start would be missed, since a step starting at zero does not
            // cross it, so it is counted here.
            if (before == 0 && at == 0) passed = std::max(passed, 1);
            // At most eight calls per event and step, so a huge step cannot flood the handler.
            // Once a handler switches to another state, the remaining events of the old one are
            // skipped.
            for (int k = 0; k < std::min(passed, 8) && ev.function && state_ == stateName; ++k)
                ev.function(gameObject());
        }
    }
    // The usual frame: the pass that found nothing to fire would find nothing again (the same check
    // as TryTransitions' own, made here without the call while no event handler ran).
    const bool quiet =
        s && !evented && StillQuiet(*runtimeAnimatorController, index, s->length > 0 ? stateTime_ / s->length : 0.0f);
    // After a transition `s` has to be fetched again, or the pose of the state just left would be
    // sampled.
    if (!quiet && TryTransitions()) s = CurrentStateData();
    Sample(s);
}

}  // namespace engine

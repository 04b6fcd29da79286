#pragma once
// Animators: named parameters, a small state machine and the state being played. A state may carry a
// sampling function that poses the object (the multiplier cursor's swing), a speed taken from a float
// parameter, and events that call back at points of its cycle (a throw's release). Body poses are left
// to the front end, which reads the state name and time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/TickingList.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;  // If on a trigger: the trigger is set (and is consumed when the transition fires)
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state (checked before the current state's own transitions)
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time of `from` at which the transition may fire
};

// A call the animation makes at a point of its state: `function` runs with the animator's object each
// time the state's time passes `time` (normalized, 0..1 of a cycle), once per cycle.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::function<void(GameObject&)> function;
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds of one cycle
    bool loop = true;
    float speed = 1.0f;
    // Called after each advance with the time into the cycle (0..length).
    std::function<void(GameObject&, float)> sample;
    // A float parameter the state's speed is multiplied by (none when empty); 0 holds the state still.
    std::string speedParameter;
    std::vector<AnimationEvent> events;
};

// Shared description of a body's animations; build once, hand to many animators.
class AnimatorController {
  public:
    explicit AnimatorController(std::string controllerName) : name(std::move(controllerName)) {}
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;  // the first is the default state
    std::vector<AnimatorTransition> transitions;

    AnimatorController& AddParameter(std::string paramName, AnimatorParameterType type);
    AnimatorController& AddState(AnimatorState state);
    AnimatorController& AddTransition(AnimatorTransition t);
    const AnimatorState* FindState(std::string_view stateName) const;
    const AnimatorParameter* FindParameter(std::string_view paramName) const;
    int StateIndex(std::string_view stateName) const;  // of the first state so named; -1 for none

  private:
    friend class Animator;
    // The names the transitions and states use, resolved to places once (a controller is built once
    // and then only read); made again should the lists grow.
    struct Resolved {
        bool made = false;
        std::size_t states = 0, parameters = 0, transitions = 0;  // the sizes it was made for
        std::vector<int> from, to;                                // state places; kAny, kMissing
        std::vector<std::vector<int>> conditionParameter;         // parameter places; kMissing
        std::vector<int> speedParameter;                          // per state; kMissing
    };
    static constexpr int kAny = -1, kMissing = -2;
    const Resolved& resolved() const {
        const Resolved& r = resolved_;
        if (r.made && r.states == states.size() && r.parameters == parameters.size() &&
            r.transitions == transitions.size())
            return r;
        return Resolve();
    }
    const Resolved& Resolve() const;
    mutable Resolved resolved_;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
  public:
    std::shared_ptr<const AnimatorController> runtimeAnimatorController;
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Off (the default): disabling the animator, or its object, resets its parameters and state.
    bool keepAnimatorStateOnDisable = false;

    bool hasController() const { return runtimeAnimatorController != nullptr; }

    // Parameters the controller does not declare are created on first use, so a plain animator is a
    // bag of values. Setting a declared parameter with the wrong type is logged and ignored.
    void SetBool(std::string_view param, bool value);
    void SetFloat(std::string_view param, float value);
    void SetInteger(std::string_view param, int value);
    void SetTrigger(std::string_view param);
    void ResetTrigger(std::string_view param);
    bool GetBool(std::string_view param) const;
    float GetFloat(std::string_view param) const;
    int GetInteger(std::string_view param) const;
    bool GetTrigger(std::string_view param) const;  // set and not yet consumed
    // How often the trigger has been set on this animator (a set while already set counts too).
    int TriggerSetCount(std::string_view param) const;

    // Switch to a state now. Without a normalized time, a state that is already playing keeps going.
    // A controller that lacks the state logs a warning and nothing changes.
    void Play(std::string_view state);
    void Play(std::string_view state, float normalizedTime);

    const std::string& currentState() const;
    bool IsInState(std::string_view state) const { return currentState() == state; }
    float stateTime() const { return stateTime_; }
    float normalizedTime() const;  // whole cycles plus the fraction of the current one
    // The fraction of the current cycle, 0..1 (what the front end poses a body by).
    float cycleFraction() const;
    int stateChanges() const { return stateChanges_; }

    // One evaluation `dt` seconds of engine time later (the animator's own speed applies on top):
    // fire the first transition whose conditions hold, advance the state's time, sample the pose.
    // The engine calls it once a frame, after the updates, for every enabled animator.
    void Tick(float dt);
    // Back to the default state and parameter defaults.
    void Rebind();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimatorSystem;
    struct Param {
        std::string name;
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
        int setCount = 0;
    };
    Param* Lookup(std::string_view param, AnimatorParameterType type);
    const Param* Find(std::string_view param) const;
    bool Holds(const AnimatorCondition& c) const;
    static bool Holds(const Param& p, const AnimatorCondition& c);
    bool TryTransitions();
    // Nothing that decides has changed since a pass found nothing to fire (the state, the values, the
    // controller's transitions), and no transition's exit time has come: none fires now either.
    bool StillQuiet(const AnimatorController& c, int state, float normalizedTime) const {
        return quietFor_ == &c && quietState_ == state && quietVersion_ == paramsVersion_ &&
               quietTransitions_ == c.transitions.size() && normalizedTime < quietUntil_;
    }
    // The place of the playing state in the controller (-1: none), remembered until it changes.
    int CurrentStateIndex() const {
        const AnimatorController* c = runtimeAnimatorController.get();
        if (!c) return -1;
        if (stateIndexFor_ != c || stateIndexStates_ != c->states.size()) LookUpStateIndex(*c);
        return stateIndex_;
    }
    void LookUpStateIndex(const AnimatorController& c) const;
    // Whether the first parameters are the controller's own, in its order (so a place finds one).
    bool ParamsInPlace(const AnimatorController& c) const {
        return bound_ && boundController_ == &c && boundParameters_ == c.parameters.size();
    }
    void Enter(const AnimatorState* state, std::string_view stateName, float normalizedTime);
    void FullTick(float dt);
    void Sample(const AnimatorState* s);  // the state's pose function, if it has one, at the time now
    void EnsureBound();
    const AnimatorState* CurrentStateData() const;
    // A value set to what it already holds changes nothing a transition reads.
    template <typename V>
    void Change(V& slot, V value) {
        if (!(slot == value)) ++paramsVersion_;
        slot = value;
    }

    // What a tick reads, side by side after the public settings (a frame reaches every animator).
    TickEntry tick_;
    bool bound_ = false;
    float stateTime_ = 0;
    mutable int stateIndex_ = -1;
    int quietState_ = -1;
    float quietUntil_ = 0;
    const AnimatorController* boundController_ = nullptr;
    mutable const AnimatorController* stateIndexFor_ = nullptr;  // null: to be looked up again
    mutable std::size_t stateIndexStates_ = 0;
    // Counts the changes of the values; a pass that fired nothing notes what it saw, and the next
    // pass that would see the same is skipped.
    std::uint64_t paramsVersion_ = 0;
    const AnimatorController* quietFor_ = nullptr;
    std::uint64_t quietVersion_ = 0;
    std::size_t quietTransitions_ = 0;

    std::vector<Param> params_;
    std::string state_;
    int stateChanges_ = 0;
    std::size_t boundParameters_ = 0;
};

}  // namespace engine

#pragma once
// Tweens: values that run from where they stand to a goal over time, driven by the engine after
// update and routines.
//
//   engine::Tween::Move(transform, {0, 2, 0}, 1.5f)
//       .SetEase(engine::Ease::InQuint)
//       .SetLoops(-1, engine::LoopType::Yoyo);
//
//   engine::Sequence s = engine::Tween::NewSequence();
//   s.Append(engine::Tween::Scale(t, 1.2f, 0.2f)).Append(engine::Tween::Scale(t, 1.0f, 0.2f));
//
// A factory starts the tween at once: it first moves in the next tween pass, by that frame's whole
// delta (one started by a tween callback during the pass waits for the next frame). The handle it returns
// is a small id, safe to keep and to use after the tween has gone (it then reads as inactive). A tween
// captures its start value the first time it moves, after its delay. A tween whose target is destroyed
// dies quietly, without callbacks; one on a deactivated object keeps running. Tweens run in scaled
// time (capped like the frame's delta) unless SetUpdate(true), which takes the uncapped real step.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/TweenEase.h"

namespace engine {

class Transform;
class TweenManager;
class Sequence;
namespace detail {
struct TweenRecord;
}

enum class LoopType {
    Restart,      // every loop runs from the start value again
    Yoyo,         // forth, back, forth...
    Incremental,  // each loop carries on from where the last ended (sequences restart instead)
};

enum class RotateMode {
    Fast,           // Euler angles, each axis the short way round (never a full turn)
    FastBeyond360,  // Euler angles as given, so (0, 720, 0) turns twice
    Shortest,       // the shortest arc between the two orientations (quaternion blend)
    WorldAxisAdd,   // adds the angles to the present rotation about the world axes
    LocalAxisAdd,   // adds the angles to the present rotation about the object's own axes
};

// What every tween and sequence handle can do. A default-constructed handle refers to nothing.
class TweenHandle {
  public:
    TweenHandle() = default;

    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active and not paused
    // Stops the tween where it stands, or first jumps it to its end (an endless loop to the end of its
    // present loop) and runs its completion callback. Only whole sequences can be killed, not the
    // tweens inside one.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    float Duration() const;  // one loop in seconds (a speed-based tween knows it once started); 0 if gone
    float Elapsed() const;   // seconds into the present loop
    int CompletedLoops() const;

    // For routines: `co_await tween.WaitForCompletion();` resumes once the tween has completed or died.
    WaitUntil WaitForCompletion() const;

    bool operator==(const TweenHandle& o) const { return app_ == o.app_ && slot_ == o.slot_ && serial_ == o.serial_; }

  protected:
    TweenHandle(std::uint64_t app, std::uint32_t slot, std::uint32_t serial)
        : app_(app), slot_(slot), serial_(serial) {}
    detail::TweenRecord* Record() const;  // null once the tween has gone

    void SetEaseImpl(Ease ease, float overshoot, float period);
    void SetCustomEaseImpl(std::function<float(float)> ease);
    void SetLoopsImpl(int loops, LoopType type);
    void SetDelayImpl(float seconds);
    void SetUpdateImpl(bool unscaledTime);
    void SetTargetImpl(Object& target);
    enum class Callback { Start, Update, StepComplete, Complete, Kill };
    void SetCallbackImpl(Callback which, std::function<void()> fn);

    friend class TweenManager;
    friend class Sequence;
    std::uint64_t app_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t serial_ = 0;
};

// The chained settings shared by tweens and sequences; each returns the handle it was called on.
template <typename Self>
class TweenOptions : public TweenHandle {
  public:
    Self& SetEase(Ease ease, float overshoot = -1.0f, float period = 0.0f) {
        SetEaseImpl(ease, overshoot, period);
        return self();
    }
    // A custom curve: progress in [0, 1] to eased progress (usually 0 at 0 and 1 at 1).
    Self& SetEase(std::function<float(float)> ease) {
        SetCustomEaseImpl(std::move(ease));
        return self();
    }
    // A drawn curve, stretched so its last key falls at the end of the tween.
    Self& SetEase(const AnimationCurve& curve) {
        const float length = curve.length() > 0 ? curve.keys().back().time : 0.0f;
        SetCustomEaseImpl([curve, length](float t) { return curve.Evaluate(t * length); });
        return self();
    }
    // `loops` plays in all; -1 loops forever.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    // true: run in unscaled time, so the tween goes on while the game's time scale is 0.
    Self& SetUpdate(bool unscaledTime) {
        SetUpdateImpl(unscaledTime);
        return self();
    }
    // Ties the tween's life to `target` (it dies quietly with it) and lets KillAllOf(target) find it.
    Self& SetTarget(Object& target) {
        SetTargetImpl(target);
        return self();
    }
    Self& OnStart(std::function<void()> fn) { return On(Callback::Start, std::move(fn)); }
    Self& OnUpdate(std::function<void()> fn) { return On(Callback::Update, std::move(fn)); }
    Self& OnStepComplete(std::function<void()> fn) { return On(Callback::StepComplete, std::move(fn)); }
    Self& OnComplete(std::function<void()> fn) { return On(Callback::Complete, std::move(fn)); }
    Self& OnKill(std::function<void()> fn) { return On(Callback::Kill, std::move(fn)); }

  protected:
    TweenOptions() = default;
    TweenOptions(std::uint64_t app, std::uint32_t slot, std::uint32_t serial) : TweenHandle(app, slot, serial) {}

  private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& On(Callback which, std::function<void()> fn) {
        SetCallbackImpl(which, std::move(fn));
        return self();
    }
};

class Tween : public TweenOptions<Tween> {
  public:
    Tween() = default;

    // Transforms. The single-axis forms leave the other axes free for other code to move.
    static Tween Move(Transform& t, Vector3 to, float duration);  // world position
    static Tween MoveX(Transform& t, float to, float duration);
    static Tween MoveY(Transform& t, float to, float duration);
    static Tween MoveZ(Transform& t, float to, float duration);
    static Tween LocalMove(Transform& t, Vector3 to, float duration);
    static Tween LocalMoveX(Transform& t, float to, float duration);
    static Tween LocalMoveY(Transform& t, float to, float duration);
    static Tween LocalMoveZ(Transform& t, float to, float duration);
    static Tween Rotate(Transform& t, Vector3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, Vector3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
    static Tween Scale(Transform& t, Vector3 to, float duration);  // local scale
    static Tween Scale(Transform& t, float uniform, float duration);
    static Tween ScaleX(Transform& t, float to, float duration);
    static Tween ScaleY(Transform& t, float to, float duration);
    static Tween ScaleZ(Transform& t, float to, float duration);

    // Anything that exposes a value through a getter and a setter: images, texts, materials, colliders.
    // `owner` (may be null) is the object whose destruction ends the tween; the getter and setter are
    // only called while it lives.
    static Tween ToColor(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                         float duration);
    static Tween Fade(Object* owner, std::function<Color()> get, std::function<void(Color)> set, float alpha,
                      float duration);  // alpha only: r, g and b stay free
    static Tween FillAmount(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                            float duration);
    // The value type (float, int, Vector3 or Color) follows from what the getter returns.
    template <typename Getter, typename Setter>
    static Tween To(Object* owner, Getter get, Setter set, std::decay_t<std::invoke_result_t<Getter&>> to,
                    float duration) {
        using T = std::decay_t<std::invoke_result_t<Getter&>>;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, Color>,
                      "Tween::To runs float, int, Vector3 or Color values");
        return MakeTo(owner, std::function<T()>(std::move(get)), std::function<void(T)>(std::move(set)), to, duration);
    }
    // A value from `from` to `to`, handed to `onValue` on every step (ints are rounded).
    static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);
    static Tween Value(int from, int to, float duration, std::function<void(int)> onValue);
    static Tween Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onValue);
    static Tween Value(Color from, Color to, float duration, std::function<void(Color)> onValue);

    // Calls `fn` once after `delay` seconds.
    static Tween DelayedCall(float delay, std::function<void()> fn, bool unscaledTime = false);
    static Sequence NewSequence();

    // The duration becomes a speed: units (or degrees) per second, so duration = distance / speed.
    Tween& SetSpeedBased(bool speedBased = true);
    // The goal is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Starts from this value instead of the present one (applied at once). The type must match the tween's.
    Tween& From(float value);
    Tween& From(int value);
    Tween& From(Vector3 value);  // positions, scales, Euler angles of rotations
    Tween& From(Color value);

    // The whole running set.
    static int KillAll(bool complete = false);
    // Tweens and sequences targeting `target`; for a GameObject also those on its transform and components.
    static int KillAllOf(const Object& target, bool complete = false);
    static bool IsTweening(const Object& target);
    static int ActiveCount();  // running tweens and sequences, not counting those inside sequences
    // How many tweens and sequences may run at once before the pools grow (with a logged warning).
    static void SetCapacity(int tweens, int sequences);

  private:
    friend class TweenManager;
    Tween(std::uint64_t app, std::uint32_t slot, std::uint32_t serial) : TweenOptions(app, slot, serial) {}
    static Tween MakeTo(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float d);
    static Tween MakeTo(Object* owner, std::function<int()> get, std::function<void(int)> set, int to, float d);
    static Tween MakeTo(Object* owner, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                        float d);
    static Tween MakeTo(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to, float d);
};

// A timeline of tweens, intervals and callbacks that plays as one (ease Linear unless set). Build it
// before its first frame; a tween put into a sequence belongs to it and cannot be controlled alone.
class Sequence : public TweenOptions<Sequence> {
  public:
    Sequence() = default;

    Sequence& Append(const TweenHandle& t);            // after everything so far
    Sequence& Join(const TweenHandle& t);              // at the same time as the last one added
    Sequence& Insert(float at, const TweenHandle& t);  // at a given time
    Sequence& Prepend(const TweenHandle& t);           // before everything, pushing the rest later
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);

  private:
    friend class TweenManager;
    Sequence(std::uint64_t app, std::uint32_t slot, std::uint32_t serial) : TweenOptions(app, slot, serial) {}
};

}  // namespace engine

#pragma once
// The engine system that runs every tween and sequence, once per frame after update and routines.
// Game code uses the handles of Tween.h; this is reached through Engine::GetSystem<TweenManager>().
//
// Tweens live in fixed chunks of records reused through a free list, so starting a tween allocates
// nothing once the pool is warm and a frame allocates nothing per tween.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"

namespace engine {
namespace detail {

inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

enum class TweenProperty : std::uint8_t { None, Position, LocalPosition, LocalScale, Rotation, LocalRotation, Custom };
enum class TweenValueKind : std::uint8_t { Float, Int, Vector3, Color };

struct TweenValue {
    float v[4] = {0, 0, 0, 0};
};

struct SequenceItem {
    float at = 0;                  // start within the sequence
    float length = 0;              // the child's whole run: delay and every loop
    std::uint32_t slot = kNoSlot;  // the child, or kNoSlot for a callback
    std::function<void()> callback;
};

struct TweenRecord {
    std::uint32_t serial = 0;
    bool live = false;
    bool isSequence = false;
    bool nested = false;   // owned by a sequence, which moves it
    bool started = false;  // start values taken (sequences: locked against more items)
    bool paused = false;
    bool unscaled = false;
    bool speedBased = false;
    bool relative = false;
    bool hasFrom = false;
    bool lost = false;        // nested: its target died, so it is skipped from then on
    bool nestedDone = false;  // nested: at its end, completion reported
    bool loopFresh = false;   // sequence: callbacks at the very start of this loop are still due
    bool completing = false;
    TweenProperty property = TweenProperty::None;
    TweenValueKind kind = TweenValueKind::Float;
    RotateMode rotateMode = RotateMode::Fast;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::uint8_t mask = 0;  // the components the tween drives
    std::uint32_t parent = kNoSlot;

    float duration = 0;  // one loop; for a speed-based tween the speed until it starts
    float delay = 0;
    float delayElapsed = 0;
    int loops = 1;  // -1: forever
    std::int64_t loopIndex = 0;
    float loopPosition = 0;
    float nestedPosition = 0;  // nested: where it stands in its own run (delay included)
    float overshoot = -1.0f;
    float period = 0.0f;

    // What the tween writes (a transform, or the owner of a getter and setter) and what it is tied to.
    Ref<Object> subject;
    const Object* subjectOwner = nullptr;  // the GameObject of a transform or component subject
    bool hasSubject = false;
    Ref<Object> link;
    const Object* linkOwner = nullptr;
    bool hasLink = false;

    TweenValue start, end, change, from;
    Quaternion startRotation, endRotation;

    std::function<TweenValue()> get;
    std::function<void(const TweenValue&)> set;
    std::function<float(float)> customEase;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    std::vector<SequenceItem> items;
    float lastInsert = 0;  // where Join puts the next item
};

// The handles keep the running application's manager at hand; it forgets itself when it goes.
void ForgetTweenManager(const TweenManager* manager);

}  // namespace detail

class TweenManager final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Tweens;
    explicit TweenManager(Engine& engine);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void OnAfterUpdate() override;

    // Starting tweens (the factories of Tween.h).
    Tween StartTween(detail::TweenProperty property, detail::TweenValueKind kind, std::uint8_t mask, Object* subject,
                     detail::TweenValue end, float duration);
    Sequence StartSequence();
    detail::TweenRecord* Find(std::uint32_t slot, std::uint32_t serial);
    std::uint64_t app() const { return engine_.generation(); }

    void Kill(std::uint32_t slot, bool complete);
    void SetLink(std::uint32_t slot, Object& target);
    // Applies a start value given with From() at once.
    void ApplyFrom(std::uint32_t slot);

    enum class Place { Append, Join, Insert, Prepend };
    void AddToSequence(std::uint32_t sequence, Place place, float at, const TweenHandle& child);
    void AddIntervalToSequence(std::uint32_t sequence, float seconds, bool prepend);
    void AddCallbackToSequence(std::uint32_t sequence, float at, bool append, std::function<void()> fn);

    int KillAll(bool complete);
    int KillAllOf(const Object& target, bool complete);
    bool IsTweening(const Object& target);
    int ActiveCount();
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const { return tweenCapacity_; }
    int sequenceCapacity() const { return sequenceCapacity_; }

  private:
    struct Entry {
        std::uint32_t slot;
        std::uint32_t serial;
    };
    static constexpr std::uint32_t kChunk = 256;

    detail::TweenRecord& At(std::uint32_t slot) { return chunks_[slot / kChunk][slot % kChunk]; }
    bool Alive(std::uint32_t slot, std::uint32_t serial) {
        const detail::TweenRecord& r = At(slot);
        return r.live && r.serial == serial;
    }
    std::uint32_t Allocate(bool sequence);
    void Reserve(std::size_t records);
    void CompactActive();
    void EnsureCapacity(bool sequence);

    void UpdateTop(std::uint32_t slot, float dt);
    bool StartUp(std::uint32_t slot, bool fire);
    void Capture(detail::TweenRecord& r);
    void GoTo(std::uint32_t slot, std::int64_t loop, float position, bool fire);
    void MoveChildren(std::uint32_t slot, float from, float to, bool fire);
    void SetChild(std::uint32_t slot, float position, bool fire);
    void RewindChild(std::uint32_t slot);
    void RewindAll(std::uint32_t slot);
    float Eased(const detail::TweenRecord& r, float fraction) const;
    float Timeline(const detail::TweenRecord& r, std::int64_t loop, float position) const;
    void ApplyFraction(detail::TweenRecord& r, std::int64_t loop, float fraction);
    detail::TweenValue Read(detail::TweenRecord& r);
    void Write(detail::TweenRecord& r, const detail::TweenValue& v);
    bool TargetGone(const detail::TweenRecord& r) const;
    bool AllTargetsLost(std::uint32_t slot);
    void CountTargets(std::uint32_t slot, int& targeted, int& lost);
    void CheckLosses(std::uint32_t slot);
    bool Matches(const detail::TweenRecord& r, const Object& target) const;
    static float Length(const detail::TweenRecord& r);

    void Complete(std::uint32_t slot);
    void Finish(std::uint32_t slot);  // marks dead, then runs its kill callback
    void Drop(std::uint32_t slot);    // quiet death
    void MarkDead(std::uint32_t slot);
    void Release(std::uint32_t slot);
    void FlushIfIdle();
    // Runs a callback stored in a record; false when that record died meanwhile.
    bool Invoke(std::uint32_t slot, std::function<void()>& fn);

    Engine& engine_;
    std::vector<std::unique_ptr<detail::TweenRecord[]>> chunks_;
    std::vector<std::uint32_t> free_;
    std::vector<Entry> active_;  // top-level tweens in start order (nested and dead ones dropped lazily)
    std::vector<std::uint32_t> pendingRelease_;
    std::uint32_t nextSerial_ = 0;
    int busy_ = 0;  // > 0 while callbacks may run: records are released only afterwards
    bool flushing_ = false;
    bool lossPending_ = false;
    int liveTweens_ = 0;
    int liveSequences_ = 0;
    int tweenCapacity_ = 200;
    int sequenceCapacity_ = 50;
};

}  // namespace engine

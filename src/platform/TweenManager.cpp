/*
 * Plays tweens and sequences out of a pool of records addressed by slot and serial. Once a frame
 * OnAfterUpdate walks the active list and UpdateTop advances each top-level record; GoTo then
 * either writes a value to the target or moves a sequence's children through the same machinery.
 * Callbacks may start or kill tweens at nearly any point, so the code checks that a record is
 * still alive after running one. An ended record is marked dead at once, but it is reset and its
 * slot reused only when busy_ is back to zero, which keeps references to records valid up the call
 * stack.
 */
#include "platform/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/GameObject.h"

namespace engine {

using detail::kNoSlot;
using detail::SequenceItem;
using detail::TweenProperty;
using detail::TweenRecord;
using detail::TweenValue;
using detail::TweenValueKind;

namespace {

// One bit per component that the kind has. Write compares a tween's mask with this to tell whether
// it drives the whole value or only part of it.
std::uint8_t FullMask(TweenValueKind kind) {
    switch (kind) {
        case TweenValueKind::Vector3:
            return 0b0111;
        case TweenValueKind::Color:
            return 0b1111;
        default:
            return 0b0001;
    }
}

TweenValue FromVector(Vector3 v) { return TweenValue{{v.x, v.y, v.z, 0.0f}}; }
Vector3 ToVector(const TweenValue& v) { return {v.v[0], v.v[1], v.v[2]}; }

bool IsRotation(TweenProperty p) { return p == TweenProperty::Rotation || p == TweenProperty::LocalRotation; }

// Only for the transform properties, whose subject is always a Transform.
Transform* TransformOf(const TweenRecord& r) { return static_cast<Transform*>(r.subject.get()); }

// Transforms and components go with their GameObject: a destroyed object takes its tweens along the
// same frame, before the deferred destruction really frees anything.
const Object* OwnerOf(Object& o) {
    if (auto* t = dynamic_cast<Transform*>(&o)) return &t->gameObject();
    if (auto* c = dynamic_cast<Component*>(&o)) return &c->gameObject();
    return nullptr;
}

bool Gone(const Ref<Object>& ref, const Object* owner) {
    const Object* o = ref.get();
    // The reference is tested first: the owner is a raw pointer and is only followed once the
    // object itself is known to be there.
    if (!o || o->IsPendingDestroy()) return true;
    return owner && owner->IsPendingDestroy();
}

}  // namespace

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    Reserve(static_cast<std::size_t>(tweenCapacity_ + sequenceCapacity_));
    active_.reserve(static_cast<std::size_t>(tweenCapacity_ + sequenceCapacity_));
    pendingRelease_.reserve(64);
}

TweenManager::~TweenManager() { detail::ForgetTweenManager(this); }

// ---- pool ----

void TweenManager::Reserve(std::size_t records) {
    // The slots are numbered here, in the order they are handed out; a chunk's records are made when
    // its first slot is taken (a level reserves 1,550 and most use a few dozen).
    while (chunks_.size() * kChunk < records) {
        const auto base = static_cast<std::uint32_t>(chunks_.size() * kChunk);
        chunks_.emplace_back();
        free_.reserve(free_.size() + kChunk);
        // Pushed from the highest number down because Allocate pops from the back, so a new chunk
        // hands out its lowest slot first.
        for (std::uint32_t i = kChunk; i-- > 0;) free_.push_back(base + i);
    }
    if (active_.capacity() < records) active_.reserve(records);
}

// Capacity is a soft limit: reaching it logs a warning and doubles it. With 200 tweens live out of
// 200, the next one raises the limit to 400 and is still created.
void TweenManager::EnsureCapacity(bool sequence) {
    int& capacity = sequence ? sequenceCapacity_ : tweenCapacity_;
    const int live = sequence ? liveSequences_ : liveTweens_;
    if (live < capacity) return;
    const int old = capacity;
    capacity = std::max(1, capacity * 2);
    Debug::LogWarning(
        fmt::format("Tween capacity of {} {} reached: raised to {}", old, sequence ? "sequences" : "tweens", capacity));
    Reserve(static_cast<std::size_t>(tweenCapacity_) + static_cast<std::size_t>(sequenceCapacity_));
}

// Lowering the numbers frees nothing, since Reserve only adds chunks; it just moves the point at
// which EnsureCapacity warns.
void TweenManager::SetCapacity(int tweens, int sequences) {
    tweenCapacity_ = std::max(1, tweens);
    sequenceCapacity_ = std::max(1, sequences);
    Reserve(static_cast<std::size_t>(tweenCapacity_) + static_cast<std::size_t>(sequenceCapacity_));
}

std::uint32_t TweenManager::Allocate(bool sequence) {
    EnsureCapacity(sequence);
    // The free list can run dry below capacity: dead records leave the live counts at once but
    // hold their slots until they are released.
    if (free_.empty()) Reserve(chunks_.size() * kChunk + kChunk);
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    auto& chunk = chunks_[slot / kChunk];
    if (!chunk) chunk = std::make_unique<TweenRecord[]>(kChunk);
    TweenRecord& r = At(slot);
    r.serial = ++nextSerial_;
    // Zero is skipped when the counter wraps, because Find treats serial 0 as no tween at all.
    if (r.serial == 0) r.serial = ++nextSerial_;
    r.live = true;
    r.isSequence = sequence;
    // A sequence's ease bends its whole timeline (see Timeline), so it starts out Linear to leave
    // the children's timing as it was built.
    if (sequence) r.ease = Ease::Linear;
    ++(sequence ? liveSequences_ : liveTweens_);
    // Tweens killed and started again between frames would otherwise only pile up here.
    if (active_.size() == active_.capacity() && busy_ == 0) CompactActive();
    active_.push_back(Entry{slot, r.serial});
    return slot;
}

void TweenManager::CompactActive() {
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [this](const Entry& e) {
                                     const TweenRecord& r = At(e.slot);
                                     // An entry is stale when its record has died, when the slot
                                     // now belongs to a later tween, or when the tween has joined
                                     // a sequence, which drives it from then on.
                                     return !r.live || r.serial != e.serial || r.nested;
                                 }),
                  active_.end());
}

TweenRecord* TweenManager::Find(std::uint32_t slot, std::uint32_t serial) {
    // The chunk pointer is tested before At, because slots are numbered before the records behind
    // them exist.
    if (serial == 0 || slot >= chunks_.size() * kChunk || !chunks_[slot / kChunk]) return nullptr;
    TweenRecord& r = At(slot);
    return r.live && r.serial == serial ? &r : nullptr;
}

Tween TweenManager::StartTween(TweenProperty property, TweenValueKind kind, std::uint8_t mask, Object* subject,
                               TweenValue end, float duration) {
    const std::uint32_t slot = Allocate(false);
    TweenRecord& r = At(slot);
    r.property = property;
    r.kind = kind;
    r.mask = mask;
    r.end = end;
    // Negative, infinite and NaN durations all become 0, which makes the tween complete on its
    // first step.
    r.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    if (subject) {
        r.subject = Ref<Object>(subject);
        r.subjectOwner = OwnerOf(*subject);
        // Tells a tween that never had a subject from one whose subject has gone; both could show
        // an empty reference, but only the second must end.
        r.hasSubject = true;
    }
    return Tween(app(), slot, r.serial);
}

Sequence TweenManager::StartSequence() {
    const std::uint32_t slot = Allocate(true);
    return Sequence(app(), slot, At(slot).serial);
}

// A link ties the tween's life to a second object without animating it. TargetGone and Matches
// treat it like the subject.
void TweenManager::SetLink(std::uint32_t slot, Object& target) {
    TweenRecord& r = At(slot);
    r.link = Ref<Object>(&target);
    r.linkOwner = OwnerOf(target);
    r.hasLink = true;
}

// ---- the frame ----

void TweenManager::OnAfterUpdate() {
    const float scaled = engine_.time().deltaTime;
    const float unscaled = engine_.time().unscaledDeltaTime;
    // Held for the whole pass, so tweens killed by callbacks keep their records until FlushIfIdle
    // at the end.
    ++busy_;
    // Tweens started by callbacks during this pass first move next frame.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copied, since a callback that starts a tween may make active_ reallocate.
        const Entry e = active_[i];
        const TweenRecord& r = At(e.slot);
        if (!r.live || r.serial != e.serial || r.nested) continue;
        UpdateTop(e.slot, r.unscaled ? unscaled : scaled);
        // Losses are noted deep inside a sequence but acted on here, once its step is over, so the
        // whole tree is dropped from the top.
        if (lossPending_) CheckLosses(e.slot);
    }
    --busy_;
    CompactActive();
    FlushIfIdle();
}

void TweenManager::UpdateTop(std::uint32_t slot, float dt) {
    TweenRecord& r = At(slot);
    // Remembered so that, after each call that can run outside code, Alive can tell whether this
    // slot still holds the same tween.
    const std::uint32_t serial = r.serial;
    if (r.paused) return;
    if (TargetGone(r)) {
        Drop(slot);
        return;
    }
    if (r.delayElapsed < r.delay) {
        // The delay uses only what it needs and the rest of the step goes to the tween. With 0.1 s
        // of delay left and dt 0.3, the tween itself moves by 0.2 in the same frame.
        const float take = std::min(dt, r.delay - r.delayElapsed);
        r.delayElapsed += take;
        dt -= take;
        if (r.delayElapsed < r.delay) return;
    }
    const bool wasStarted = r.started;
    if (!r.started && !StartUp(slot, true)) return;
    // Tested after StartUp, because for a speed-based tween the real duration is only known once
    // Capture has measured the distance.
    if (r.duration <= 0.0f) {
        // A zero-length tween (or a delayed call) completes on its first step, endless loops or not.
        GoTo(slot, r.loops < 0 ? 0 : r.loops - 1, 0.0f, true);
        if (!Alive(slot, serial)) return;
        if (r.onUpdate && !Invoke(slot, r.onUpdate)) return;
        if (r.onStepComplete && !Invoke(slot, r.onStepComplete)) return;
        Complete(slot);
        return;
    }
    // A first step goes on even with dt 0, so the start value is applied.
    if (wasStarted && dt <= 0.0f) return;  // stopped clock: leave the target alone
    // One step may cross several loops. With duration 0.2, position 0.1 and dt 0.45, it ends the
    // current loop, plays the next in full and stops 0.15 into the one after. onStepComplete runs
    // at both loop ends, onUpdate once.
    for (;;) {
        const float room = r.duration - r.loopPosition;
        if (dt < room) {
            GoTo(slot, r.loopIndex, r.loopPosition + dt, true);
            if (Alive(slot, serial) && r.onUpdate) Invoke(slot, r.onUpdate);
            return;
        }
        dt -= room;
        // Goes to the exact end before the next loop begins, so a sequence's children and
        // callbacks near the end of the loop are not passed over.
        GoTo(slot, r.loopIndex, r.duration, true);
        if (!Alive(slot, serial)) return;
        if (r.loops >= 0 && r.loopIndex + 1 >= r.loops) {
            if (r.onUpdate && !Invoke(slot, r.onUpdate)) return;
            if (r.onStepComplete && !Invoke(slot, r.onStepComplete)) return;
            Complete(slot);
            return;
        }
        if (r.onStepComplete && !Invoke(slot, r.onStepComplete)) return;
        GoTo(slot, r.loopIndex + 1, 0.0f, true);
        if (!Alive(slot, serial)) return;
        if (dt <= 0.0f) {
            if (r.onUpdate) Invoke(slot, r.onUpdate);
            return;
        }
    }
}

// Runs once per tween, after its delay, so the start value is what the target holds at that
// moment. A sequence captures nothing itself: its children start when SetChild reaches them, so a
// second move begins where the first left off. Returns false if onStart ended the tween.
bool TweenManager::StartUp(std::uint32_t slot, bool fire) {
    TweenRecord& r = At(slot);
    r.started = true;
    if (r.isSequence) {
        r.loopFresh = true;
    } else {
        Capture(r);
    }
    if (fire && r.onStart) return Invoke(slot, r.onStart);
    return true;
}

void TweenManager::Capture(TweenRecord& r) {
    if (r.property == TweenProperty::None) return;
    float distance = 0.0f;
    if (IsRotation(r.property)) {
        Transform* t = TransformOf(r);
        if (!t) return;
        Quaternion q0 = r.property == TweenProperty::Rotation ? t->rotation() : t->localRotation;
        const Vector3 s = r.hasFrom ? ToVector(r.from) : q0.eulerAngles();
        if (r.hasFrom) q0 = Quaternion::Euler(s);
        const Vector3 e = ToVector(r.end);
        Vector3 change;
        // The modes differ in how the turn is measured. Fast takes each axis through
        // Mathf::DeltaAngle, while FastBeyond360 subtracts plainly, so 350 to 10 is a turn of -340
        // and 0 to 720 is two full turns. Shortest stores an end rotation instead of a change. The
        // two AxisAdd modes take the end value itself as the amount to add, relative or not.
        switch (r.rotateMode) {
            case RotateMode::Fast:
                change = r.relative ? e
                                    : Vector3{Mathf::DeltaAngle(s.x, e.x), Mathf::DeltaAngle(s.y, e.y),
                                              Mathf::DeltaAngle(s.z, e.z)};
                distance = change.magnitude();
                break;
            case RotateMode::FastBeyond360:
                change = r.relative ? e : e - s;
                distance = change.magnitude();
                break;
            case RotateMode::Shortest:
                r.endRotation = Quaternion::Euler(r.relative ? s + e : e);
                distance = Quaternion::Angle(q0, r.endRotation);
                break;
            case RotateMode::WorldAxisAdd:
            case RotateMode::LocalAxisAdd:
                change = e;
                distance = change.magnitude();
                break;
        }
        r.startRotation = q0;
        r.start = FromVector(s);
        r.change = FromVector(change);
    } else {
        r.start = r.hasFrom ? r.from : Read(r);
        float sum = 0.0f;
        for (int d = 0; d < 4; ++d) {
            // Components outside the mask count neither towards the change nor towards the
            // distance that sets a speed-based duration.
            if (!(r.mask & (1u << d))) continue;
            r.change.v[d] = r.relative ? r.end.v[d] : r.end.v[d] - r.start.v[d];
            sum += r.change.v[d] * r.change.v[d];
        }
        distance = std::sqrt(sum);
    }
    // Until now duration held a speed: a distance of 10 at speed 4 becomes 2.5 seconds. A speed of
    // 0 gives duration 0, which completes at once instead of dividing by zero.
    if (r.speedBased) r.duration = r.duration > 0.0f ? distance / r.duration : 0.0f;
}

// The delay counts once, the duration once per loop: delay 0.5, duration 2 and 3 loops make 6.5.
// Endless loops count as one.
float TweenManager::Length(const TweenRecord& r) {
    return r.delay + r.duration * static_cast<float>(std::max(1, r.loops));
}

float TweenManager::Eased(const TweenRecord& r, float fraction) const {
    // Only the input is clamped. The result may leave 0 to 1, as Back and Elastic curves need.
    fraction = Mathf::Clamp01(fraction);
    return r.customEase ? r.customEase(fraction) : EvaluateEase(r.ease, fraction, r.overshoot, r.period);
}

// Converts a position in a sequence's loop into the time its children see. In an odd Yoyo loop of
// duration 4, position 1 becomes fraction 0.75 and so time 3 with a Linear ease; as the position
// grows that time falls, and MoveChildren plays backwards.
float TweenManager::Timeline(const TweenRecord& r, std::int64_t loop, float position) const {
    if (r.duration <= 0.0f) return 0.0f;
    float fraction = position / r.duration;
    if (r.loopType == LoopType::Yoyo && loop % 2 == 1) fraction = 1.0f - fraction;
    return r.duration * Eased(r, fraction);
}

void TweenManager::ApplyFraction(TweenRecord& r, std::int64_t loop, float fraction) {
    if (r.property == TweenProperty::None) return;
    if (r.loopType == LoopType::Yoyo && loop % 2 == 1) fraction = 1.0f - fraction;
    const float e = Eased(r, fraction);
    // Incremental loops add one whole change for each loop already done: start 0, change 3, loop 2
    // and eased fraction 0.5 give 3 * 2.5 = 7.5.
    const float k = r.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    if (IsRotation(r.property)) {
        Transform* t = TransformOf(r);
        if (!t) return;
        const Vector3 s = ToVector(r.start), c = ToVector(r.change);
        Quaternion q;
        switch (r.rotateMode) {
            case RotateMode::Fast:
            case RotateMode::FastBeyond360:
                q = Quaternion::Euler(s + c * (k + e));
                break;
            case RotateMode::Shortest:
                q = Quaternion::Slerp(r.startRotation, r.endRotation, e);
                break;
            case RotateMode::WorldAxisAdd:
                // The order of the product picks the axes: a turn on the left of startRotation is
                // about the outer axes, one on the right is about the object's own.
                q = Quaternion::Euler(c * (k + e)) * r.startRotation;
                break;
            case RotateMode::LocalAxisAdd:
                q = r.startRotation * Quaternion::Euler(c * (k + e));
                break;
        }
        if (r.property == TweenProperty::Rotation) {
            t->SetRotation(q);
        } else {
            t->localRotation = q;
        }
        return;
    }
    TweenValue v;
    for (int d = 0; d < 4; ++d) v.v[d] = r.start.v[d] + r.change.v[d] * (k + e);
    Write(r, v);
}

TweenValue TweenManager::Read(TweenRecord& r) {
    // A custom tween without a getter falls back to the start value stored in its record.
    if (r.property == TweenProperty::Custom) return r.get ? r.get() : r.start;
    if (r.property == TweenProperty::None) return {};
    Transform* t = TransformOf(r);
    switch (r.property) {
        case TweenProperty::Position:
            return t ? FromVector(t->position()) : TweenValue{};
        case TweenProperty::LocalPosition:
            return t ? FromVector(t->localPosition) : TweenValue{};
        case TweenProperty::LocalScale:
            return t ? FromVector(t->localScale) : TweenValue{};
        case TweenProperty::Rotation:
            return t ? FromVector(t->eulerAngles()) : TweenValue{};
        case TweenProperty::LocalRotation:
            return t ? FromVector(t->localEulerAngles()) : TweenValue{};
        default:
            break;
    }
    return {};
}

void TweenManager::Write(TweenRecord& r, const TweenValue& v) {
    TweenValue out = v;
    // A tween that drives every component skips the read, so a custom getter is not called on each
    // step.
    if (r.mask != FullMask(r.kind)) {
        // Only the driven components change; the rest stay whatever other code made them.
        const TweenValue cur = Read(r);
        for (int d = 0; d < 4; ++d)
            if (!(r.mask & (1u << d))) out.v[d] = cur.v[d];
    }
    if (r.property == TweenProperty::Custom) {
        if (r.set) r.set(out);
        return;
    }
    Transform* t = TransformOf(r);
    // Rotations are missing here because ApplyFraction and ApplyFrom set them directly and return
    // before calling Write.
    switch (r.property) {
        case TweenProperty::Position:
            if (t) t->SetPosition(ToVector(out));
            break;
        case TweenProperty::LocalPosition:
            if (t) t->localPosition = ToVector(out);
            break;
        case TweenProperty::LocalScale:
            if (t) t->localScale = ToVector(out);
            break;
        default:
            break;
    }
}

// Puts the "from" value on the target before the tween has started. The record stays unstarted,
// and Capture later takes the same value as its start.
void TweenManager::ApplyFrom(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    if (!r.live || r.started || TargetGone(r) || r.property == TweenProperty::None) return;
    if (IsRotation(r.property)) {
        Transform* t = TransformOf(r);
        if (!t) return;
        const Quaternion q = Quaternion::Euler(ToVector(r.from));
        if (r.property == TweenProperty::Rotation) {
            t->SetRotation(q);
        } else {
            t->localRotation = q;
        }
        return;
    }
    Write(r, r.from);
}

// ---- moving to a point in time ----

void TweenManager::GoTo(std::uint32_t slot, std::int64_t loop, float position, bool fire) {
    TweenRecord& r = At(slot);
    // A plain tween can jump, since its value depends only on the destination. A sequence has to
    // travel there, because its children and callbacks react to the stretch of time that was
    // crossed.
    if (!r.isSequence) {
        r.loopIndex = loop;
        r.loopPosition = position;
        ApplyFraction(r, loop, r.duration > 0.0f ? position / r.duration : 1.0f);
        return;
    }
    const std::uint32_t serial = r.serial;
    const std::int64_t oldLoop = r.loopIndex;
    const float oldPosition = r.loopPosition;
    // Moves within a single loop and returns false if the sequence died on the way, in which case
    // GoTo must stop touching it.
    auto within = [&](std::int64_t k, float a, float b) {
        r.loopIndex = k;
        r.loopPosition = b;
        MoveChildren(slot, Timeline(r, k, a), Timeline(r, k, b), fire);
        return Alive(slot, serial);
    };
    if (loop == oldLoop) {
        within(loop, oldPosition, position);
    } else if (loop > oldLoop) {
        // Going from loop 0 at 3 to loop 2 at 1 with duration 4 is played as 3 to 4, then 0 to 4,
        // then 0 to 1.
        if (!within(oldLoop, oldPosition, r.duration)) return;
        for (std::int64_t k = oldLoop + 1; k <= loop; ++k) {
            // A restarting loop puts every child back to its start before running again.
            if (r.loopType != LoopType::Yoyo) RewindAll(slot);
            // Lets callbacks placed exactly at the start of the loop run; the forward window in
            // MoveChildren otherwise leaves its start out.
            r.loopFresh = true;
            if (!within(k, 0.0f, k == loop ? position : r.duration)) return;
        }
    } else {
        if (!within(oldLoop, oldPosition, 0.0f)) return;
        for (std::int64_t k = oldLoop - 1; k >= loop; --k) {
            if (r.loopType != LoopType::Yoyo) {
                r.loopIndex = k;
                // Entering an earlier restarting loop from behind means starting at its end, so
                // the children are first brought there without callbacks.
                MoveChildren(slot, Timeline(r, k, 0.0f), Timeline(r, k, r.duration), false);
                if (!Alive(slot, serial)) return;
            }
            if (!within(k, r.duration, k == loop ? position : 0.0f)) return;
        }
    }
}

void TweenManager::MoveChildren(std::uint32_t slot, float from, float to, bool fire) {
    TweenRecord& r = At(slot);
    const std::uint32_t serial = r.serial;
    const bool includeStart = r.loopFresh;
    r.loopFresh = false;
    const std::size_t n = r.items.size();  // a started sequence takes no more items
    if (to >= from) {
        for (std::size_t i = 0; i < n; ++i) {
            SequenceItem& it = r.items[i];
            if (it.slot == kNoSlot) {
                // The window is open at from and closed at to, so touching steps run a callback
                // once: one placed at 1.0 runs in the step 0.8 to 1.0 and not in 1.0 to 1.2.
                if (fire && it.callback && (it.at > from || (includeStart && it.at == from)) && it.at <= to &&
                    !Invoke(slot, it.callback))
                    return;
                continue;
            }
            if (to < it.at) continue;
            // Children already past their end are sent to it again, so a large step cannot leave
            // one short; SetChild returns early when nothing has changed.
            SetChild(it.slot, std::min(to - it.at, it.length), fire);
            if (!Alive(slot, serial)) return;
        }
    } else {
        // Played backwards the items are undone last to first, so where several drive the same
        // object the earliest has the final word.
        for (std::size_t i = n; i-- > 0;) {
            SequenceItem& it = r.items[i];
            if (it.slot == kNoSlot) {
                // The mirror of the forward window: a callback at 1.0 runs in the step 1.2 to 1.0
                // and not in 1.0 to 0.8.
                if (fire && it.callback && it.at >= to && it.at < from && !Invoke(slot, it.callback)) return;
                continue;
            }
            if (to < it.at) {
                RewindChild(it.slot);
            } else {
                SetChild(it.slot, std::min(to - it.at, it.length), fire);
            }
            if (!Alive(slot, serial)) return;
        }
    }
}

void TweenManager::SetChild(std::uint32_t slot, float position, bool fire) {
    TweenRecord& c = At(slot);
    const std::uint32_t serial = c.serial;
    if (c.lost) return;
    if (TargetGone(c)) {
        // The child is skipped from now on while the rest of the sequence plays; CheckLosses later
        // decides whether anything is left to animate.
        c.lost = true;
        lossPending_ = true;
        return;
    }
    const float total = Length(c);
    position = Mathf::Clamp(position, 0.0f, total);
    // A child resting at its end is skipped only once nestedDone is set. Without that test, one
    // whose end equals its stored position would never complete.
    if (c.started && position == c.nestedPosition && (position < total || c.nestedDone)) return;
    c.nestedPosition = position;
    if (position < c.delay) {
        // Time has moved back into the child's delay, so its start value is put back without
        // callbacks.
        if (c.started) {
            GoTo(slot, 0, 0.0f, false);
            if (!Alive(slot, serial)) return;
        }
        c.nestedDone = false;
        return;
    }
    if (!c.started && !StartUp(slot, fire)) return;
    const float local = position - c.delay;
    std::int64_t loop = c.loops - 1;
    float at = 0.0f;
    if (c.duration > 0.0f) {
        // The cap keeps the very end in the last loop. With duration 2 and 3 loops, local 6 gives
        // 6 / 2 = 3, capped to loop 2, and position 6 - 4 = 2: the end of the last loop, not the
        // start of a fourth.
        loop = std::min<std::int64_t>(static_cast<std::int64_t>(local / c.duration), c.loops - 1);
        at = std::min(local - static_cast<float>(loop) * c.duration, c.duration);
    }
    GoTo(slot, loop, at, fire);
    if (!Alive(slot, serial)) return;
    if (fire && c.onUpdate && !Invoke(slot, c.onUpdate)) return;
    if (position >= total) {
        // onComplete runs once per arrival at the end. Leaving the end clears the flag, so it can
        // run again in the sequence's next loop.
        if (!c.nestedDone) {
            c.nestedDone = true;
            if (fire && c.onComplete) Invoke(slot, c.onComplete);
        }
    } else {
        c.nestedDone = false;
    }
}

void TweenManager::RewindChild(std::uint32_t slot) {
    TweenRecord& c = At(slot);
    // A child that never started has written nothing, so only its bookkeeping is reset and the
    // target is left alone.
    if (!c.started || c.lost) {
        c.nestedPosition = 0.0f;
        c.nestedDone = false;
        return;
    }
    if (c.nestedPosition == 0.0f && !c.nestedDone) return;
    c.nestedPosition = 0.0f;
    c.nestedDone = false;
    if (TargetGone(c)) {
        c.lost = true;
        lossPending_ = true;
        return;
    }
    if (c.isSequence) {
        GoTo(slot, 0, 0.0f, false);
    } else {
        c.loopIndex = 0;
        c.loopPosition = 0.0f;
        ApplyFraction(c, 0, 0.0f);
    }
}

void TweenManager::RewindAll(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    const std::uint32_t serial = r.serial;
    // Last to first, so an object moved by several children ends up at the start value of the
    // earliest one.
    for (std::size_t i = r.items.size(); i-- > 0;) {
        if (r.items[i].slot == kNoSlot) continue;
        RewindChild(r.items[i].slot);
        if (!Alive(slot, serial)) return;
    }
}

// ---- targets ----

bool TweenManager::TargetGone(const TweenRecord& r) const {
    // A tween with neither subject nor link never counts as gone and runs until it ends or is
    // killed.
    return (r.hasSubject && Gone(r.subject, r.subjectOwner)) || (r.hasLink && Gone(r.link, r.linkOwner));
}

// Counts through nested sequences as well. Children with neither subject nor link are left out, as
// they have nothing to lose.
void TweenManager::CountTargets(std::uint32_t slot, int& targeted, int& lost) {
    for (const SequenceItem& it : At(slot).items) {
        if (it.slot == kNoSlot) continue;
        TweenRecord& c = At(it.slot);
        if (c.hasSubject || c.hasLink) {
            ++targeted;
            if (c.lost || TargetGone(c)) ++lost;
        }
        if (c.isSequence) CountTargets(it.slot, targeted, lost);
    }
}

// A sequence whose every animated object has gone has nothing left to do but run callbacks that
// most likely reach those objects: it dies quietly too. With some targets left it plays on.
bool TweenManager::AllTargetsLost(std::uint32_t slot) {
    int targeted = 0, lost = 0;
    CountTargets(slot, targeted, lost);
    // The first test keeps a sequence made only of callbacks or untargeted tweens playing, where 0
    // lost out of 0 would otherwise match.
    return targeted > 0 && lost == targeted;
}

void TweenManager::CheckLosses(std::uint32_t slot) {
    lossPending_ = false;
    const TweenRecord& r = At(slot);
    if (r.live && r.isSequence && AllTargetsLost(slot)) Drop(slot);
}

bool TweenManager::Matches(const TweenRecord& r, const Object& target) const {
    auto hit = [&](const Ref<Object>& ref, const Object* owner, bool has) {
        if (!has) return false;
        const Object* o = ref.get();
        // The owner is compared too, so passing a GameObject also finds tweens on its transform
        // and components.
        return o && (o == &target || owner == &target);
    };
    return hit(r.subject, r.subjectOwner, r.hasSubject) || hit(r.link, r.linkOwner, r.hasLink);
}

// ---- ending ----

bool TweenManager::Invoke(std::uint32_t slot, std::function<void()>& fn) {
    // Moved out while it runs, so a callback that replaces itself does not destroy the running one.
    const std::uint32_t serial = At(slot).serial;
    std::function<void()> running = std::move(fn);
    fn = nullptr;
    running();
    // Put back for the next call only if the slot was not handed to another tween and the callback
    // did not install a successor.
    if (At(slot).serial == serial && !fn) fn = std::move(running);
    return Alive(slot, serial);
}

void TweenManager::Complete(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    // A kill with completion from inside onComplete sees this flag and goes straight to Finish, so
    // the callback does not run twice.
    r.completing = true;
    if (r.onComplete && !Invoke(slot, r.onComplete)) return;
    Finish(slot);
}

void TweenManager::Finish(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    if (!r.live) return;
    ++busy_;
    // Marked dead before onKill runs, so a further kill from that callback returns at once. busy_
    // is raised meanwhile, because killing another tween there could otherwise release this
    // record.
    MarkDead(slot);
    if (r.onKill) Invoke(slot, r.onKill);
    --busy_;
}

// Ends a tween without onComplete or onKill, for targets that have gone.
void TweenManager::Drop(std::uint32_t slot) {
    if (At(slot).live) MarkDead(slot);
}

void TweenManager::MarkDead(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    if (!r.live) return;
    r.live = false;
    --(r.isSequence ? liveSequences_ : liveTweens_);
    for (const SequenceItem& it : r.items)
        if (it.slot != kNoSlot) MarkDead(it.slot);
    // Only the top of a tree is queued. Release walks down to the children itself, so queuing them
    // as well would free their slots twice.
    if (!r.nested) pendingRelease_.push_back(slot);
}

void TweenManager::Release(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    for (const SequenceItem& it : r.items)
        if (it.slot != kNoSlot) Release(it.slot);
    const std::uint32_t serial = r.serial;
    // The reset destroys the callbacks and whatever they captured, which may run outside code. The
    // slot joins the free list only afterwards, so a tween started from there cannot take a
    // half-reset record.
    r = TweenRecord{};
    r.serial = serial;
    free_.push_back(slot);
}

void TweenManager::FlushIfIdle() {
    // While busy_ is raised, callers further up still hold references to records. flushing_ stops
    // a kill made during the reset from releasing the same entries again.
    if (busy_ > 0 || flushing_) return;
    flushing_ = true;
    // Index loop: a captured object's destructor may kill more tweens while records are reset.
    for (std::size_t i = 0; i < pendingRelease_.size(); ++i) Release(pendingRelease_[i]);
    pendingRelease_.clear();
    flushing_ = false;
}

void TweenManager::Kill(std::uint32_t slot, bool complete) {
    TweenRecord& r = At(slot);
    if (!r.live) return;
    if (r.nested) {
        Debug::LogWarning("A tween inside a sequence cannot be killed on its own: kill its sequence");
        return;
    }
    ++busy_;
    const std::uint32_t serial = r.serial;
    // With its target gone the tween is dropped without callbacks, even when completion was asked
    // for.
    if (TargetGone(r)) {
        Drop(slot);
    } else if (complete && !r.completing) {
        r.completing = true;
        r.delayElapsed = std::max(r.delayElapsed, r.delay);
        // A tween that has not started is started first, since the jump to the end needs the
        // captured start and change.
        bool ok = r.started || StartUp(slot, true);
        if (ok) {
            // Internal sequence callbacks are skipped on the way; the completion callback runs.
            GoTo(slot, r.loops < 0 ? r.loopIndex : r.loops - 1, r.duration, false);
            ok = Alive(slot, serial);
        }
        if (ok && lossPending_) {
            CheckLosses(slot);
            ok = Alive(slot, serial);
        }
        if (ok && r.onComplete) ok = Invoke(slot, r.onComplete);
        if (ok) Finish(slot);
    } else {
        Finish(slot);
    }
    --busy_;
    FlushIfIdle();
}

int TweenManager::KillAll(bool complete) {
    ++busy_;
    int count = 0;
    // Fixed up front, so tweens started by the callbacks of killed ones survive.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = active_[i];
        const TweenRecord& r = At(e.slot);
        if (!r.live || r.serial != e.serial || r.nested) continue;
        Kill(e.slot, complete);
        ++count;
    }
    --busy_;
    FlushIfIdle();
    return count;
}

int TweenManager::KillAllOf(const Object& target, bool complete) {
    ++busy_;
    int count = 0;
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = active_[i];
        const TweenRecord& r = At(e.slot);
        // Looks at top-level records only: a tween inside a sequence is passed over even if it
        // moves the target, because only its sequence can be killed.
        if (!r.live || r.serial != e.serial || r.nested || !Matches(r, target)) continue;
        Kill(e.slot, complete);
        ++count;
    }
    --busy_;
    FlushIfIdle();
    return count;
}

bool TweenManager::IsTweening(const Object& target) {
    for (const Entry& e : active_) {
        const TweenRecord& r = At(e.slot);
        if (r.live && r.serial == e.serial && !r.nested && Matches(r, target)) return true;
    }
    return false;
}

int TweenManager::ActiveCount() {
    int count = 0;
    for (const Entry& e : active_) {
        const TweenRecord& r = At(e.slot);
        // Dead entries stay in active_ until the next compaction, so its size would be too high.
        // Paused and delayed tweens count.
        if (r.live && r.serial == e.serial && !r.nested) ++count;
    }
    return count;
}

// ---- building sequences ----

void TweenManager::AddToSequence(std::uint32_t sequence, Place place, float at, const TweenHandle& child) {
    TweenRecord& s = At(sequence);
    if (s.started || s.nested) {
        Debug::LogError("Cannot add to a sequence that has started or sits inside another sequence");
        return;
    }
    // Slot numbers mean something only within one manager, so a handle from another app is treated
    // like one that has gone.
    TweenRecord* c = child.app_ == app() ? Find(child.slot_, child.serial_) : nullptr;
    if (!c) {
        Debug::LogError("Cannot add a tween that has already gone to a sequence");
        return;
    }
    if (c == &s || c->nested || c->started) {
        Debug::LogError("A sequence takes only a fresh tween that is in no other sequence");
        return;
    }
    if (c->loops < 0) {
        Debug::LogWarning("A tween inside a sequence cannot loop forever: it plays once");
        c->loops = 1;
    }
    if (c->speedBased) {
        Debug::LogWarning("A speed-based tween inside a sequence takes its speed as a duration in seconds");
        c->speedBased = false;
    }
    c->nested = true;
    c->parent = sequence;
    c->paused = false;
    SequenceItem item;
    item.slot = child.slot_;
    // The length is worked out once, here. That is why loops and speed are settled above and why a
    // nested sequence takes no more items.
    item.length = Length(*c);
    // Append goes to the end, and Join starts together with the item placed last. Appending 2 s,
    // appending 1 s and joining 3 s gives starts 0, 2 and 2 and a duration of 5.
    switch (place) {
        case Place::Append:
            item.at = s.duration;
            break;
        case Place::Join:
            item.at = s.lastInsert;
            break;
        case Place::Insert:
            item.at = std::max(0.0f, at);
            break;
        case Place::Prepend:
            for (SequenceItem& it : s.items) it.at += item.length;
            s.duration += item.length;
            item.at = 0.0f;
            break;
    }
    s.lastInsert = item.at;
    s.duration = std::max(s.duration, item.at + item.length);
    auto by = [](const SequenceItem& a, const SequenceItem& b) { return a.at < b.at; };
    // Items stay sorted by start, which MoveChildren relies on. Among equal starts a prepended
    // item goes first and any other goes last, in the order added.
    auto where = place == Place::Prepend ? std::lower_bound(s.items.begin(), s.items.end(), item, by)
                                         : std::upper_bound(s.items.begin(), s.items.end(), item, by);
    s.items.insert(where, std::move(item));
}

void TweenManager::AddIntervalToSequence(std::uint32_t sequence, float seconds, bool prepend) {
    TweenRecord& s = At(sequence);
    if (s.started || s.nested) {
        Debug::LogError("Cannot add to a sequence that has started or sits inside another sequence");
        return;
    }
    seconds = std::max(0.0f, seconds);
    // An interval adds no item. It shifts the others or lengthens the sequence, and moves
    // lastInsert so that a following Join starts together with the interval.
    if (prepend) {
        for (SequenceItem& it : s.items) it.at += seconds;
        s.lastInsert = 0.0f;
    } else {
        s.lastInsert = s.duration;
    }
    s.duration += seconds;
}

void TweenManager::AddCallbackToSequence(std::uint32_t sequence, float at, bool append, std::function<void()> fn) {
    TweenRecord& s = At(sequence);
    if (s.started || s.nested) {
        Debug::LogError("Cannot add to a sequence that has started or sits inside another sequence");
        return;
    }
    SequenceItem item;
    item.at = append ? s.duration : std::max(0.0f, at);
    item.callback = std::move(fn);
    // A callback placed past the end stretches the sequence: at 5 in a 3 s sequence it makes the
    // duration 5. lastInsert is left alone, so a later Join still lines up with the last tween or
    // interval.
    s.duration = std::max(s.duration, item.at);
    auto where = std::upper_bound(s.items.begin(), s.items.end(), item,
                                  [](const SequenceItem& a, const SequenceItem& b) { return a.at < b.at; });
    s.items.insert(where, std::move(item));
}

}  // namespace engine

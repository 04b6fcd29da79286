/*
 * Turns a progress between 0 and 1 into an eased progress, and a time into a value on a keyframed
 * curve. EvaluateEase works from closed formulas, with helpers for the bounce and elastic shapes;
 * it keeps no state and does not clamp its input. AnimationCurve keeps its keys sorted by time,
 * which the constructors and AddKey uphold and the binary search in Evaluate relies on. Between
 * two keys the value comes from Hermite.
 */
#include "platform/TweenEase.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace engine {
namespace {

constexpr float kHalfPi = Mathf::PI * 0.5f;
constexpr float kTwoPi = Mathf::PI * 2.0f;

// Four parabolas of the same steepness with smaller and smaller dips. The added constants make
// neighbours meet at 1: the first arc reaches 7.5625 / 2.75² = 1, and the second bottoms out at
// 0.75 and climbs back by 7.5625 * (0.5 / 2.75)² = 0.25.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude below 1 would not reach the end value; the phase shift keeps the curve through 0 and 1.
float ElasticShift(float amplitude, float period) {
    // asin picks the shift at which amplitude times sine is exactly 1. With amplitude 2, asin(0.5)
    // is a twelfth of a turn, so the shift is period / 12.
    return amplitude <= 1.0f ? period / 4.0f : period / kTwoPi * std::asin(1.0f / amplitude);
}

float InElastic(float t, float a, float p) {
    // The ends are returned exactly because the formula leaves a remainder: at 0 the power term is
    // still 2^-10, about 0.001.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    a = std::max(a, 1.0f);
    const float s = ElasticShift(a, p);
    t -= 1.0f;
    return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kTwoPi / p));
}

float OutElastic(float t, float a, float p) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    a = std::max(a, 1.0f);
    const float s = ElasticShift(a, p);
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
}

float Hermite(const Keyframe& a, const Keyframe& b, float time) {
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time; scaling by the span fits them to s, which runs from 0
    // to 1.
    const float m0 = a.outTangent * dt, m1 = b.inTangent * dt;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * m1;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot, float period) {
    // A negative overshoot asks for the default, so 0 is a real setting: Back becomes a plain
    // cubic, while Elastic raises 0 to 1 itself.
    const float back = overshoot < 0.0f ? kDefaultBackOvershoot : overshoot;
    const float amp = overshoot < 0.0f ? 1.0f : overshoot;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(Mathf::PI * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5 (2 * 0.25 and -1 + 3 * 0.5), so there is no jump;
            // the other InOut cases meet there too.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u * u * u + 1.0f;
        }
        case Ease::InExpo:
            return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(std::max(0.0f, 1.0f - u * u));
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f);
        }
        case Ease::InElastic:
            return InElastic(t, amp, period > 0.0f ? period : 0.3f);
        case Ease::OutElastic:
            return OutElastic(t, amp, period > 0.0f ? period : 0.3f);
        case Ease::InOutElastic: {
            // Each half is an elastic curve run at double speed.
            const float p = period > 0.0f ? period : 0.45f;
            if (t < 0.5f) return 0.5f * InElastic(2.0f * t, amp, p);
            return 0.5f * OutElastic(2.0f * t - 1.0f, amp, p) + 0.5f;
        }
        case Ease::InBack:
            // Goes negative before climbing: with the default overshoot the lowest point is about
            // -0.1, near t = 0.42, so callers must accept results outside 0 to 1.
            return t * t * ((back + 1.0f) * t - back);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((back + 1.0f) * u + back) + 1.0f;
        }
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would halve the overshoot too. The larger factor
            // makes up for it: 1.70158 becomes about 2.595, whose dip of 0.2 is halved to about
            // 0.1, as in InBack.
            const float s = back * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((s + 1.0f) * u - s));
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    return t;
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

// The sort is stable, so keys with equal times keep the order given. Between the ends, Evaluate
// uses the last of them at that time, which makes a step in the curve.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    return AnimationCurve{{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve{{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}};
}

void AnimationCurve::AddKey(Keyframe key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float time, const Keyframe& k) { return time < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // hi is the first key later than time. The early returns have dealt with both ends, so a time
    // strictly inside has a key on each side.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    return Hermite(*(hi - 1), *hi, time);
}

}  // namespace engine

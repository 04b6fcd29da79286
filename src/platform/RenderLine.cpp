/*
 * Evaluates colour gradients and guards access to a line's points. Key changes go through SetKeys,
 * which clamps and sorts, and Sample relies on that order to find the two keys around a time.
 * Colour and alpha are sampled from separate lists and joined in Evaluate.
 */
#include "platform/RenderLine.h"

#include <algorithm>

#include "platform/Debug.h"

namespace engine {

bool operator==(const GradientColorKey& a, const GradientColorKey& b) { return a.color == b.color && a.time == b.time; }
bool operator==(const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.alpha == b.alpha && a.time == b.time; }

Gradient::Gradient(Color start, Color end) { SetKeys({{start, 0.0f}, {end, 1.0f}}, {{start.a, 0.0f}, {end.a, 1.0f}}); }

// Compares keys, not results: a gradient without keys differs from one with two white keys, though
// both evaluate to opaque white.
bool Gradient::operator==(const Gradient& o) const { return colorKeys_ == o.colorKeys_ && alphaKeys_ == o.alphaKeys_; }

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    for (auto& k : colorKeys) k.time = Mathf::Clamp01(k.time);
    for (auto& k : alphaKeys) k.time = Mathf::Clamp01(k.time);
    // Stable, so keys of equal time keep the order given: Sample returns the first of them at that
    // exact time and blends onward from the last.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

namespace {
template <typename Key, typename Get>
auto Sample(const std::vector<Key>& keys, float t, Get get, decltype(get(keys[0])) fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // With keys at 0.2 and 0.6, t = 0.3 gives u = 0.1 / 0.4 = 0.25, a quarter of the way
            // to the later key.
            const float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * u;
        }
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    Color c = Sample(
        colorKeys_, t, [](const GradientColorKey& k) { return Color(k.color.r, k.color.g, k.color.b, 0.0f); },
        Color(1, 1, 1, 0));
    c.a = Sample(
        alphaKeys_, t, [](const GradientAlphaKey& k) { return k.alpha; }, 1.0f);
    return c;
}

void Gradient::SetAt(float time, Color c) {
    // Exact comparison is enough because the callers pass 0 or 1, the very values that clamping
    // gives at the ends.
    auto colorAt = std::find_if(colorKeys_.begin(), colorKeys_.end(), [&](auto& k) { return k.time == time; });
    if (colorAt != colorKeys_.end()) {
        colorAt->color = c;
    } else {
        colorKeys_.push_back({c, time});
    }
    auto alphaAt = std::find_if(alphaKeys_.begin(), alphaKeys_.end(), [&](auto& k) { return k.time == time; });
    if (alphaAt != alphaKeys_.end()) {
        alphaAt->alpha = c.a;
    } else {
        // Appended out of order, then put in place by SetKeys. A gradient that had no keys now has
        // one, which sets its whole range.
        alphaKeys_.push_back({c.a, time});
    }
    SetKeys(std::move(colorKeys_), std::move(alphaKeys_));
}

// A negative count empties the line; cast unclamped, it would become a huge size.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vector3 p) {
    // Writing never grows the list, so the count must be set first.
    if (index < 0 || index >= positionCount()) {
        Debug::LogError(
            fmt::format("LineRenderer on '{}': point {} is out of range (it has {})", name(), index, positionCount()));
        return;
    }
    positions_[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError(
            fmt::format("LineRenderer on '{}': point {} is out of range (it has {})", name(), index, positionCount()));
        return {};
    }
    return positions_[static_cast<std::size_t>(index)];
}

}  // namespace engine

#pragma once
// Easing: the named curves a tween's progress runs through, and keyframed curves that level designers
// draw by hand (the reward wheel's spin, for one).
#include <initializer_list>
#include <vector>

namespace engine {

// The usual families; a tween eases with OutQuad unless told otherwise.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr float kDefaultBackOvershoot = 1.70158f;

// Progress `t` in [0, 1] through `ease`. `overshoot` is how far the Back family overshoots and the
// Elastic family's amplitude (values below 1 count as 1); `period` is the Elastic period (0: 0.3, or
// 0.45 for InOut). Pass a negative overshoot for the family's default.
float EvaluateEase(Ease ease, float t, float overshoot = -1.0f, float period = 0.0f);

// One point of a hand-drawn curve: its time, value and the slopes on either side.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A piecewise cubic (Hermite) curve through keyframes, held flat before the first and after the last.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line and a smooth step (flat at both ends) between two points.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    void AddKey(Keyframe key);  // kept in time order
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    float Evaluate(float time) const;  // 0 for a curve without keys

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine

/*
 * Small value types for positions, rotations and colours, with the scalar helpers they share.
 * Short operations are inline here; the longer rotation, arc and colour-parsing methods are
 * defined in Math.cpp. Nothing here keeps shared state, and the arithmetic operators return new
 * values, apart from the compound assignments. Rotating by a Quaternion or inverting one needs
 * unit length, which normalized() restores. Interpolations clamp t to 0..1 unless their name says
 * Unclamped.
 */
#pragma once
// Vectors, rotations and colours. Y up, Z forward, X right, left-handed; angles in degrees;
// a positive yaw turns from +Z toward +X (to the right).
#include <algorithm>
#include <cmath>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;

// Expects lo <= hi. NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works on a falling range: from 10 to 0, the value 4 gives (4 - 10) / (0 - 10) = 0.6. An
// empty range gives 0 instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// Returns the target itself once it is within reach, so repeated calls end exactly there without
// overshooting. A negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// floor rather than fmod makes negative input wrap upward: -30 with length 360 gives 330. The
// clamp absorbs rounding, so the result can equal `length`, which must be above zero.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed difference between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// Goes the short way round but does not wrap the result: halfway from 350 to 10 is 360, not 0.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// The tolerance grows with the larger value, about 0.001 at 1000, and never drops below 0.000008,
// so that values near zero can still match.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
// 2.5 gives 2 and 3.5 gives 4. As with the two conversions below, the result must fit an int,
// since the cast is undefined otherwise.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }  // halves to even
// The cast alone would cut toward zero: -0.5 must give -1, not 0.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
// Zero counts as positive, so the result is never 0 and can be used as a direction.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
}  // namespace Mathf

// Two floats with no fixed meaning for the second: the navigation code stores ground-plane z in
// `y`.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison of each component, so results that should match can differ by rounding.
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing, but the limit must then be squared too.
    float sqrMagnitude() const { return x * x + y * y; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vector3&) const = default;
    // Indices other than 0 and 1 all read z; there is no range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Vectors of length 1e-5 or less give zero rather than a noisy direction or a division by
    // zero. Callers that need a direction must test for that, as LookRotation() does.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: up x forward is right, and forward x up is left.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    // t outside 0..1 continues along the line: t = 2 lands as far beyond `b` as `b` is from `a`.
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Turns `a` toward `b` along the arc between their directions by t (0..1), blending their lengths
    // linearly; exactly opposite directions turn about an axis at right angles to `a`.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    // Points closer than this (squared distance) count as the same place.
    static constexpr float kEqualityTolerance = 1e-10f;
    // The tolerance is a squared length, so 1e-10 means points less than 0.00001 units apart.
    static bool Approximately(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < kEqualityTolerance; }
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        // The test for zero looks redundant, but with a negative maxDelta the first one fails at
        // distance 0 and the division below would give NaN.
        if (m <= maxDelta || m == 0.0f) return target;
        return cur + d / m * maxDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        float m = v.magnitude();
        // Shortens without changing direction; shorter vectors pass through untouched. The m > 0
        // test keeps a zero vector from being divided when maxLength is negative.
        return m > maxLength && m > 0 ? v / m * maxLength : v;
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

// A rotation as a unit quaternion; the default value is no rotation. Equality compares components,
// so q and -q differ under == although they turn things the same way. Angle() treats them as
// equal.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation by z degrees about Z, then x about X, then y about Y (so yaw is applied last).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Angle(Quaternion a, Quaternion b);
    // For unit quaternions this is the cosine of half the angle between them, up to sign, which
    // Angle() and Slerp() build on.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Negating the vector part inverts the rotation only at unit length; the length is not divided
    // out.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

    // Euler angles in [0, 360), the inverse of Euler().
    Vector3 eulerAngles() const;
    Quaternion normalized() const {
        const float m = std::sqrt(x * x + y * y + z * z + w * w);
        // A length near zero holds no usable rotation, so fall back to none instead of dividing.
        if (m < 1e-8f) return identity();
        return {x / m, y / m, z / m, w / m};
    }

    // a * b applies b first, then a. Euler() relies on this to turn about Z, then X, then Y, so
    // swapping operands changes the result.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // v' = q v q*, expanded (in the header: every world pose goes through it).
    Vector3 operator*(Vector3 v) const {
        // Two cross products replace two full quaternion products. The shortcut holds only at unit
        // length; otherwise the result is distorted.
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    bool operator==(const Quaternion&) const = default;
};

// Channels are nominally 0..1 but nothing clamps them. The arithmetic includes alpha, so halving
// an opaque colour also makes it half transparent, and adding two opaque ones gives alpha 2.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    static Color LerpUnclamped(Color a, Color b, float t) { return a + (b - a) * t; }
    // "#RRGGBB" or "#RRGGBBAA"; returns false and leaves `out` alone on anything else.
    static bool TryParseHtml(const char* text, Color& out);
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color gray() { return grey(); }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
};

}  // namespace engine

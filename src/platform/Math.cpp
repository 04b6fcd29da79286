/*
 * Builds, blends and takes apart rotations, turns vectors along an arc, and parses hex colours.
 * Euler() composes three AngleAxis() turns and eulerAngles() undoes them; RotateTowards() measures
 * with Angle() and moves with Slerp(). Degrees are converted to radians only around the
 * trigonometric calls. Near-zero lengths and nearly equal directions take separate branches,
 * because the general formulas would divide by almost zero there.
 */
#include "platform/Math.h"

#include <cstring>
#include <string>

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about Y gives y = w = 0.7071.
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Y * X * Z: pitch from the rotated forward's height, yaw and roll from the rest.
    Quaternion q = normalized();
    float sinx = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sinx = Mathf::Clamp(sinx, -1.0f, 1.0f);
    float ex, ey, ez;
    // Looking straight up or down, yaw and roll turn about the same line, so roll is set to 0 and
    // yaw carries the whole turn.
    if (std::fabs(sinx) > 0.99999f) {
        ex = std::copysign(90.0f, sinx);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sinx) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
    }
    // fmod keeps the sign, so -90 becomes 270. Values within 0.0005 of a full turn become 0, which
    // also keeps a tiny negative angle from rounding up to 360.
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        if (a < 0) a += 360.0f;
        if (a >= 359.9995f) a = 0.0f;
        return a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-10f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // `up` is parallel to the view direction, so the cross product vanished; with the default `up`
    // that means looking straight up or down.
    if (r.sqrMagnitude() < 1e-10f) r = Vector3::right();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves for a component that is large enough to divide by; s is four times that
    // component. A half turn about Y has trace -1 and m11 = 1, so s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    const float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    const Vector3 na = a / la, nb = b / lb;
    // Length and direction blend separately: from (2, 0, 0) to (0, 0, 4) at t = 0.5 the length is
    // 3 and the turn 45 degrees, giving about (2.12, 0, 2.12).
    const float length = la + (lb - la) * t;
    const float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
    if (dot > 0.9999f) return Lerp(na, nb, t).normalized() * length;
    Vector3 ortho = nb - na * dot;
    if (dot < -0.9999f) {
        // Opposite: any axis at right angles serves; prefer turning in the ground plane.
        ortho = Cross(na, std::fabs(na.y) < 0.99f ? up() : right());
    }
    ortho = ortho.normalized();
    const float angle = std::acos(dot) * t;
    return (na * std::cos(angle) + ortho * std::sin(angle)) * length;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) is close to 0, so blend linearly instead. This also
    // keeps acos below from seeing a value above 1.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(d);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return Quaternion{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb}.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    // Rotations less than about 0.16 degrees apart give exactly 0, which RotateTowards() tests
    // before dividing by the angle.
    return d > 0.999999f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit is clamped to 0 in
    // Slerp(), so it does not turn away.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    std::string hex(text + 1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Checking the digits first means stoi below cannot throw, and `out` is written only once the
    // whole text has passed.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Reads the i-th pair of digits: "#FF8000" gives 1, 128/255 = 0.502 and 0, with alpha 1.
    auto byte = [&](int i) { return static_cast<float>(std::stoi(hex.substr(i * 2, 2), nullptr, 16)) / 255.0f; };
    out = Color{byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.0f};
    return true;
}

}  // namespace engine

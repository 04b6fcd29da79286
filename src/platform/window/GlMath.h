#pragma once
// Column-major 4x4 matrices for the renderer, in the engine's left-handed frame (+Z into the screen).
#include "platform/Math.h"

namespace engine::gl {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // Perspective for a camera looking down +Z; depth maps to OpenGL's -1..1.
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 Ortho(float left, float right, float bottom, float top);
    // Orthographic for a camera looking down +Z: half sizes of the view, depth near..far to -1..1.
    static Mat4 OrthoView(float halfWidth, float halfHeight, float zNear, float zFar);
    Mat4 operator*(const Mat4& o) const;
    Mat4 InverseRigid() const;  // inverse of a rotation + translation (no scale)
    Vector3 MultiplyPoint(Vector3 p) const;
};

// The six sides of what a camera sees (left, right, bottom, top, near, far), each a plane whose
// positive side is inside.
struct ViewVolume {
    float planes[6][4] = {};  // all zero: nothing is outside

    static ViewVolume Of(const Mat4& viewProjection);
    // True when the ball lies wholly outside one of the sides.
    bool Excludes(Vector3 centre, float radius) const;
};

}  // namespace engine::gl

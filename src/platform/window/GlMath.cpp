/*
 * Builds and combines the matrices that carry a point from model to world to camera to clip space,
 * and tests balls against what a camera sees. Element (row, column) is stored at m[column * 4 +
 * row], so translation sits in m[12] to m[14]. ViewVolume reads its planes straight out of a
 * combined projection and view matrix, which keeps them in world space.
 */
#include "platform/window/GlMath.h"

#include <cmath>

namespace engine::gl {

// Scale applies first, then rotation, then translation: the first three columns are the rotated
// axes stretched by s, the last is the position.
Mat4 Mat4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Vector3 x = r * Vector3{s.x, 0, 0};
    Vector3 y = r * Vector3{0, s.y, 0};
    Vector3 z = r * Vector3{0, 0, s.z};
    Mat4 out;
    float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    for (int i = 0; i < 16; ++i) out.m[i] = v[i];
    return out;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Mat4 p;
    // Clears the identity that a new matrix starts with; m[15] must be 0 so that w becomes plain
    // z.
    for (float& v : p.m) v = 0;
    p.m[0] = f / aspect;
    p.m[5] = f;
    // With near 1 and far 3 this gives 2 and m[14] gives -3: z = 1 maps to (2 - 3) / 1 = -1, z = 3
    // to (6 - 3) / 3 = 1.
    p.m[10] = (zFar + zNear) / (zFar - zNear);
    p.m[11] = 1.0f;
    p.m[14] = -2.0f * zFar * zNear / (zFar - zNear);
    return p;
}

Mat4 Mat4::Ortho(float left, float right, float bottom, float top) {
    Mat4 o;
    o.m[0] = 2.0f / (right - left);
    o.m[5] = 2.0f / (top - bottom);
    o.m[10] = -1.0f;
    // Shifts the middle of the range to 0. For 0 to 540, x = 0 lands on -1 and x = 540 on 2 - 1 =
    // 1.
    o.m[12] = -(right + left) / (right - left);
    o.m[13] = -(top + bottom) / (top - bottom);
    return o;
}

Mat4 Mat4::OrthoView(float halfWidth, float halfHeight, float zNear, float zFar) {
    Mat4 o;
    o.m[0] = 1.0f / halfWidth;
    o.m[5] = 1.0f / halfHeight;
    o.m[10] = 2.0f / (zFar - zNear);
    o.m[14] = -(zFar + zNear) / (zFar - zNear);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // The right-hand matrix acts on a point first, so projection * view is the order to
            // write.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

// Relies on the transpose of a rotation being its inverse, which fails as soon as the matrix
// carries scale.
Mat4 Mat4::InverseRigid() const {
    Mat4 r;
    // Transpose the rotation block, then rotate the negated translation.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r.m[c * 4 + row] = m[row * 4 + c];
    const float tx = m[12], ty = m[13], tz = m[14];
    r.m[12] = -(r.m[0] * tx + r.m[4] * ty + r.m[8] * tz);
    r.m[13] = -(r.m[1] * tx + r.m[5] * ty + r.m[9] * tz);
    r.m[14] = -(r.m[2] * tx + r.m[6] * ty + r.m[10] * tz);
    r.m[3] = r.m[7] = r.m[11] = 0;
    r.m[15] = 1;
    return r;
}

Vector3 Mat4::MultiplyPoint(Vector3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Perspective divide. A point with w = 0 has no finite position and comes back undivided.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

ViewVolume ViewVolume::Of(const Mat4& viewProjection) {
    // A point is seen when -w <= x, y, z <= w in clip space: each side is the last row of the matrix
    // plus or minus one of the others.
    const float* m = viewProjection.m;
    ViewVolume v;
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        float* p = v.planes[side];
        for (int k = 0; k < 4; ++k) p[k] = m[4 * k + 3] + sign * m[4 * k + axis];
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Unit normals turn the plane sum into a true distance, which Excludes compares with a
        // radius.
        if (len > 0)
            for (int k = 0; k < 4; ++k) p[k] /= len;
    }
    return v;
}

// At distance -3 a ball of radius 2 is out, one of radius 4 is not. A ball near a corner may be
// kept though unseen; one that shows is not rejected.
bool ViewVolume::Excludes(Vector3 c, float radius) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return true;
    return false;
}

}  // namespace engine::gl

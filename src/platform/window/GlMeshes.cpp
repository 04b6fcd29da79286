// The primitive meshes the window draws, built on the CPU: positions and normals, and their triangles.
#include "platform/window/GlMeshes.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {
namespace {

void PushVertex(std::vector<float>& v, Vector3 p, Vector3 n) { v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }

// A surface of revolution around Y: radius(t) and height(t) for t in [0, 1].
template <typename R, typename H, typename N>
void Revolve(std::vector<float>& v, std::vector<unsigned>& idx, int rings, int segments, R radius, H height,
             N normalAt) {
    const unsigned base = static_cast<unsigned>(v.size() / 6);
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / rings;
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * Mathf::PI * j / segments;
            float r = radius(t);
            PushVertex(v, {r * std::cos(a), height(t), r * std::sin(a)}, normalAt(t, a));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            unsigned a = base + i * (segments + 1) + j, b = a + segments + 1;
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

void Cap(std::vector<float>& v, std::vector<unsigned>& idx, float y, float r, int segments) {
    unsigned centre = static_cast<unsigned>(v.size() / 6);
    PushVertex(v, {0, y, 0}, {0, y > 0 ? 1.0f : -1.0f, 0});
    for (int j = 0; j <= segments; ++j) {
        float a = 2.0f * Mathf::PI * j / segments;
        PushVertex(v, {r * std::cos(a), y, r * std::sin(a)}, {0, y > 0 ? 1.0f : -1.0f, 0});
    }
    for (unsigned j = 0; j < static_cast<unsigned>(segments); ++j)
        idx.insert(idx.end(), {centre, centre + 1 + j, centre + 2 + j});
}

Vector3 SphereNormal(float t, float a) {
    float s = std::sin(Mathf::PI * t);
    return {s * std::cos(a), -std::cos(Mathf::PI * t), s * std::sin(a)};
}

// Radius 0.5, 2 tall: two half spheres joined by a straight band.
void Capsule(std::vector<float>& v, std::vector<unsigned>& idx, int ringsPerHalf, int segments) {
    auto half = [&](float from, float centreY) {
        Revolve(
            v, idx, ringsPerHalf, segments, [from](float t) { return 0.5f * std::sin(Mathf::PI * (from + 0.5f * t)); },
            [from, centreY](float t) { return centreY - 0.5f * std::cos(Mathf::PI * (from + 0.5f * t)); },
            [from](float t, float a) { return SphereNormal(from + 0.5f * t, a); });
    };
    half(0.0f, -0.5f);
    Revolve(
        v, idx, 1, segments, [](float) { return 0.5f; }, [](float t) { return -0.5f + t; },
        [](float, float a) {
            return Vector3{std::cos(a), 0, std::sin(a)};
        });
    half(0.5f, 0.5f);
}

// Radius 0.5, 2 tall, closed at both ends.
void Cylinder(std::vector<float>& v, std::vector<unsigned>& idx, int segments) {
    Revolve(
        v, idx, 1, segments, [](float) { return 0.5f; }, [](float t) { return -1.0f + 2.0f * t; },
        [](float, float a) {
            return Vector3{std::cos(a), 0, std::sin(a)};
        });
    Cap(v, idx, -1.0f, 0.5f, segments);
    Cap(v, idx, 1.0f, 0.5f, segments);
}

// Base radius 0.5 at y -0.5, tip at y 0.5.
void Cone(std::vector<float>& v, std::vector<unsigned>& idx, int segments) {
    const float slope = 0.5f / std::sqrt(1.25f);
    Revolve(
        v, idx, 1, segments, [](float t) { return 0.5f * (1.0f - t); }, [](float t) { return -0.5f + t; },
        [slope](float, float a) {
            return Vector3{std::cos(a) * (1 - slope), slope, std::sin(a) * (1 - slope)};
        });
    Cap(v, idx, -0.5f, 0.5f, segments);
}

// Turns every triangle to wind counter-clockwise seen from the side its vertex normals face, so the
// back of a closed shape can be left out of drawing.
void OrientOutward(MeshGeometry& g) {
    auto at = [&g](unsigned i) { return Vector3{g.vertices[i * 6], g.vertices[i * 6 + 1], g.vertices[i * 6 + 2]}; };
    auto normal = [&g](unsigned i) {
        return Vector3{g.vertices[i * 6 + 3], g.vertices[i * 6 + 4], g.vertices[i * 6 + 5]};
    };
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        unsigned& a = g.indices[t];
        unsigned& b = g.indices[t + 1];
        unsigned& c = g.indices[t + 2];
        const Vector3 face = Vector3::Cross(at(b) - at(a), at(c) - at(a));
        if (Vector3::Dot(face, normal(a) + normal(b) + normal(c)) < 0) std::swap(b, c);
    }
}

// Leaves out the triangles that have no area: where a revolved surface closes in a point (a sphere's
// poles, a cone's tip) every other triangle of the last ring is a sliver of zero width. They draw no
// pixel, but the rasteriser still shades and sets up each of them.
void DropPointTriangles(MeshGeometry& g) {
    auto at = [&g](unsigned i) { return Vector3{g.vertices[i * 6], g.vertices[i * 6 + 1], g.vertices[i * 6 + 2]}; };
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const Vector3 a = at(g.indices[t]), b = at(g.indices[t + 1]), c = at(g.indices[t + 2]);
        if (Vector3::Cross(b - a, c - a).magnitude() < 1e-7f) continue;
        for (int k = 0; k < 3; ++k) g.indices[kept++] = g.indices[t + k];
    }
    g.indices.resize(kept);
}

}  // namespace

MeshGeometry BuildGeometry(Mesh mesh) {
    // Unit sizes as editors use them: cube 1, sphere diameter 1, capsule and cylinder 2 tall, plane 10 wide.
    MeshGeometry g;
    std::vector<float>& v = g.vertices;
    std::vector<unsigned>& idx = g.indices;
    switch (mesh) {
        case Mesh::Cube: {
            const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const Vector3& n : normals) {
                Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
                Vector3 w = Vector3::Cross(n, u);
                unsigned b = static_cast<unsigned>(v.size() / 6);
                for (int k = 0; k < 4; ++k) {
                    float su = (k == 0 || k == 3) ? -0.5f : 0.5f, sw = (k < 2) ? -0.5f : 0.5f;
                    PushVertex(v, n * 0.5f + u * su + w * sw, n);
                }
                idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            }
            break;
        }
        case Mesh::Sphere: {
            Revolve(
                v, idx, 12, 20, [](float t) { return 0.5f * std::sin(Mathf::PI * t); },
                [](float t) { return -0.5f * std::cos(Mathf::PI * t); }, SphereNormal);
            break;
        }
        case Mesh::Capsule: {
            Capsule(v, idx, 7, 18);
            break;
        }
        case Mesh::LowCapsule: {
            Capsule(v, idx, 2, 6);
            break;
        }
        case Mesh::LowSphere: {
            Revolve(
                v, idx, 4, 7, [](float t) { return 0.5f * std::sin(Mathf::PI * t); },
                [](float t) { return -0.5f * std::cos(Mathf::PI * t); }, SphereNormal);
            break;
        }
        case Mesh::Disc: {
            Cap(v, idx, 0.0f, 0.5f, 12);
            for (std::size_t i = 4; i < v.size(); i += 6) v[i] = 1.0f;  // faces up
            break;
        }
        case Mesh::Cylinder:
            Cylinder(v, idx, 20);
            break;
        case Mesh::Plane: {
            idx = {0, 2, 1, 0, 3, 2};
            for (Vector3 p : {Vector3{-5, 0, -5}, Vector3{5, 0, -5}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}})
                PushVertex(v, p, {0, 1, 0});
            break;
        }
        case Mesh::Quad: {
            idx = {0, 1, 2, 0, 2, 3};
            for (Vector3 p :
                 {Vector3{-0.5f, -0.5f, 0}, Vector3{0.5f, -0.5f, 0}, Vector3{0.5f, 0.5f, 0}, Vector3{-0.5f, 0.5f, 0}})
                PushVertex(v, p, {0, 0, -1});
            break;
        }
        case Mesh::Cone:
            Cone(v, idx, 20);
            break;
        case Mesh::LowCylinder:
            Cylinder(v, idx, 8);
            break;
        case Mesh::MidCylinder:
            Cylinder(v, idx, 12);
            break;
        case Mesh::LowCone:
            Cone(v, idx, 8);
            break;
        case Mesh::MidCone:
            Cone(v, idx, 12);
            break;
        case Mesh::LargeCylinder:
            Cylinder(v, idx, 16);
            break;
        case Mesh::LargeCone:
            Cone(v, idx, 16);
            break;
        case Mesh::TinyCapsule: {
            Capsule(v, idx, 1, 5);
            break;
        }
        case Mesh::SmallCapsule:
            Capsule(v, idx, 1, 6);
            break;
        case Mesh::Count:
            break;
    }
    DropPointTriangles(g);
    OrientOutward(g);
    return g;
}

bool IsClosed(Mesh mesh) { return mesh != Mesh::Plane && mesh != Mesh::Quad && mesh != Mesh::Disc; }

Mesh MeshForSize(Mesh mesh, const Mat4& model, const Mat4& viewProjection, float pixelsPerUnit) {
    Mesh low = mesh, mid = mesh, large = mesh;
    float below = 0, midBelow = 0, largeBelow = 0;  // pixels across
    switch (mesh) {
        case Mesh::Sphere:
            low = Mesh::LowSphere, below = 10;
            break;
        case Mesh::Capsule:
            low = Mesh::LowCapsule, below = 12;
            break;
        // Twelve sides stray from the true circle by under half a pixel up to about 30 pixels across,
        // sixteen up to about 52.
        case Mesh::Cylinder:
            low = Mesh::LowCylinder, below = 12, mid = Mesh::MidCylinder, midBelow = 30;
            large = Mesh::LargeCylinder, largeBelow = 52;
            break;
        case Mesh::Cone:
            low = Mesh::LowCone, below = 12, mid = Mesh::MidCone, midBelow = 30;
            large = Mesh::LargeCone, largeBelow = 52;
            break;
        // The same six sides with a single ring to each end: under 10 pixels across, the ends' outline
        // moves by about a pixel.
        case Mesh::LowCapsule:
            low = Mesh::TinyCapsule, below = 5, mid = Mesh::SmallCapsule, midBelow = 10;
            break;
        default:
            return mesh;
    }
    const float* m = model.m;
    const float* vp = viewProjection.m;
    const float w = vp[3] * m[12] + vp[7] * m[13] + vp[11] * m[14] + vp[15];
    if (w <= 1e-3f) return mesh;  // at or behind the eye: left to the clipping
    // Every one of these shapes is 1 across in its own X and Z.
    const float x2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    const float z2 = m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
    const float across = std::sqrt(std::max(x2, z2)) * pixelsPerUnit / w;
    return across < below ? low : across < midBelow ? mid : across < largeBelow ? large : mesh;
}

namespace {

// How far the farthest point of each unit mesh lies from its origin.
float UnitRadius(Mesh mesh) {
    switch (mesh) {
        case Mesh::Cube:
            return 0.8661f;
        case Mesh::Capsule:
        case Mesh::LowCapsule:
        case Mesh::TinyCapsule:
        case Mesh::SmallCapsule:
            return 1.0f;
        case Mesh::Cylinder:
        case Mesh::LowCylinder:
        case Mesh::MidCylinder:
        case Mesh::LargeCylinder:
            return 1.1181f;
        case Mesh::Plane:
            return 7.0711f;
        case Mesh::Quad:
        case Mesh::Cone:
        case Mesh::LowCone:
        case Mesh::MidCone:
        case Mesh::LargeCone:
            return 0.7072f;
        default:  // spheres, the disc
            return 0.5f;
    }
}

}  // namespace

bool OutsideView(const ViewVolume& view, Mesh mesh, const Mat4& model) {
    const float* m = model.m;
    // The sum of the squared columns bounds how far the model stretches any direction, shear included.
    const float stretch2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[4] * m[4] + m[5] * m[5] + m[6] * m[6] +
                           m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
    return view.Excludes({m[12], m[13], m[14]}, UnitRadius(mesh) * std::sqrt(stretch2));
}

}  // namespace engine::gl

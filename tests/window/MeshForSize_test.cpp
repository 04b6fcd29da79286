// The window's meshes: every side of a closed shape faces outward (its back is left out of drawing,
// so a side turned inward would vanish) and every triangle has an area (a sliver where a round shape
// closes in a point costs the rasteriser and draws nothing), and which mesh a round shape is drawn with by its width on
// screen: the cheaper version only when it is a few pixels across, in a perspective and an
// orthographic view; shapes with no cheaper version and shapes at or behind the eye are left as they are.
#ifdef ERACROWD_WINDOW_LINKED

#include <gtest/gtest.h>

#include "platform/window/GlMeshes.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::gl::Mat4;
using engine::gl::Mesh;

TEST(Meshes, EverySideOfAClosedShapeFacesOutward) {
    for (int k = 0; k < static_cast<int>(Mesh::Count); ++k) {
        const Mesh mesh = static_cast<Mesh>(k);
        const bool closed = engine::gl::IsClosed(mesh);
        const engine::gl::MeshGeometry g = engine::gl::BuildGeometry(mesh);
        auto at = [&g](unsigned i) { return Vector3{g.vertices[i * 6], g.vertices[i * 6 + 1], g.vertices[i * 6 + 2]}; };
        int inward = 0, sides = 0, points = 0;
        for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const Vector3 a = at(g.indices[t]), b = at(g.indices[t + 1]), c = at(g.indices[t + 2]);
            const Vector3 face = Vector3::Cross(b - a, c - a);
            if (face.magnitude() < 1e-7f) {
                ++points;
                continue;
            }
            ++sides;
            // Counter-clockwise seen from outside: the face's normal points away from the middle.
            if (closed && Vector3::Dot(face, (a + b + c) / 3.0f) <= 0) ++inward;
        }
        EXPECT_GT(sides, 0) << "mesh " << k;
        EXPECT_EQ(inward, 0) << "mesh " << k << ": of " << sides << " sides";
        EXPECT_EQ(points, 0) << "mesh " << k << ": triangles with no area";
    }
}

TEST(MeshForSize, SmallRoundShapesTakeTheirCheaperVersion) {
    // A camera at the origin looking down +Z, 960 pixels tall.
    const Mat4 perspective = Mat4::Perspective(60, 540.0f / 960.0f, 0.1f, 500);
    const float perspectivePixels = perspective.m[5] * 0.5f * 960;  // about 831 pixels a unit at 1
    const Mat4 ortho = Mat4::OrthoView(5 * 540.0f / 960.0f, 5, 0.1f, 500);
    const float orthoPixels = ortho.m[5] * 0.5f * 960;  // 96 pixels a unit
    struct Case {
        Mesh mesh;
        float across;  // world units
        float distance;
        bool orthographic;
        Mesh drawn;
    };
    const Case cases[] = {
        {Mesh::Sphere, 0.1f, 20, false, Mesh::LowSphere},  // about 4 pixels
        {Mesh::Sphere, 1.0f, 20, false, Mesh::Sphere},     // about 42
        {Mesh::Capsule, 0.2f, 20, false, Mesh::LowCapsule},
        {Mesh::Cylinder, 0.2f, 20, false, Mesh::LowCylinder},
        {Mesh::Cone, 0.2f, 20, false, Mesh::LowCone},
        {Mesh::Cone, 0.5f, 20, false, Mesh::Cone},  // about 21
        {Mesh::LowCapsule, 0.1f, 20, false, Mesh::TinyCapsule},
        {Mesh::LowCapsule, 0.2f, 20, false, Mesh::LowCapsule},  // about 8
        {Mesh::Cube, 0.01f, 20, false, Mesh::Cube},
        {Mesh::Sphere, 0.1f, -20, false, Mesh::Sphere},    // behind the eye
        {Mesh::Sphere, 0.05f, 20, true, Mesh::LowSphere},  // about 5 pixels whatever the distance
        {Mesh::Sphere, 0.5f, 200, true, Mesh::Sphere},     // about 48
    };
    for (const Case& c : cases) {
        // Tall and thin along Y: only the width across X and Z counts.
        const Mat4 model = Mat4::TRS({0, 0, c.distance}, Quaternion::identity(), {c.across, 40, c.across});
        const Mesh drawn = c.orthographic ? engine::gl::MeshForSize(c.mesh, model, ortho, orthoPixels)
                                          : engine::gl::MeshForSize(c.mesh, model, perspective, perspectivePixels);
        EXPECT_EQ(drawn, c.drawn) << "mesh " << static_cast<int>(c.mesh) << " " << c.across << " across at "
                                  << c.distance;
    }
}

}  // namespace

#endif

// The window's meshes: every side of a closed shape faces outward (its back is left out of drawing,
// so a side turned inward would vanish) and every triangle has an area (a sliver where a round shape
// closes in a point costs the rasteriser and draws nothing), and which mesh a round shape is drawn with by its width on
// screen: a cheaper version, and a cheaper one still, only as it gets small, in a perspective and an
// orthographic view; shapes with no cheaper version and shapes at or behind the eye are left as they are.
// A shape is left out of the view only when none of its points can show.
#ifdef ERACROWD_WINDOW_LINKED

#include <gtest/gtest.h>

#include <random>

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
        {Mesh::Cone, 0.5f, 20, false, Mesh::MidCone},  // about 21
        {Mesh::Cylinder, 0.5f, 20, false, Mesh::MidCylinder},
        {Mesh::Cylinder, 1.0f, 20, false, Mesh::LargeCylinder},  // about 42
        {Mesh::Cone, 1.0f, 20, false, Mesh::LargeCone},
        {Mesh::Cylinder, 1.5f, 20, false, Mesh::Cylinder},  // about 62
        {Mesh::LowCapsule, 0.1f, 20, false, Mesh::TinyCapsule},
        {Mesh::LowCapsule, 0.2f, 20, false, Mesh::SmallCapsule},  // about 8
        {Mesh::LowCapsule, 0.3f, 20, false, Mesh::LowCapsule},    // about 12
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

TEST(OutsideView, LeavesOutOnlyWhatCannotShow) {
    const Mat4 view = Mat4::TRS({0, 4, -6}, Quaternion::Euler(30, 0, 0), Vector3::one()).InverseRigid();
    const Mat4 perspective = Mat4::Perspective(60, 540.0f / 960.0f, 0.3f, 120) * view;
    const Mat4 ortho = Mat4::OrthoView(5 * 540.0f / 960.0f, 5, 0.3f, 120) * view;
    // Every vertex of the mesh as placed outside one side of clip space: nothing of it is drawn.
    auto unseen = [](const Mat4& viewProjection, Mesh mesh, const Mat4& model) {
        const engine::gl::MeshGeometry g = engine::gl::BuildGeometry(mesh);
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                bool allOut = true;
                for (std::size_t i = 0; allOut && i < g.vertices.size(); i += 6) {
                    const Vector3 p = model.MultiplyPoint({g.vertices[i], g.vertices[i + 1], g.vertices[i + 2]});
                    const float* m = viewProjection.m;
                    const float c = m[axis] * p.x + m[4 + axis] * p.y + m[8 + axis] * p.z + m[12 + axis];
                    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
                    allOut = sign * c > w;
                }
                if (allOut) return true;
            }
        return false;
    };
    // Shapes scattered in and around the view, turned, stretched and (nested in a stretched parent)
    // sheared: whatever is left out must be unseen, and the far-off ones must be left out.
    std::mt19937 random(11);
    auto between = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int leftOut = 0, farOffKept = 0;
    for (int n = 0; n < 4000; ++n) {
        const Mesh mesh = static_cast<Mesh>(n % static_cast<int>(Mesh::Count));
        const Vector3 at{between(-40, 40), between(-30, 40), between(-20, 140)};
        const Mat4 parent = Mat4::TRS(at, Quaternion::Euler(between(0, 360), between(0, 360), 0),
                                      {between(0.2f, 3), between(0.2f, 3), between(0.2f, 3)});
        const Mat4 model = parent * Mat4::TRS({}, Quaternion::Euler(0, between(0, 360), between(0, 360)),
                                              {between(0.1f, 2), between(0.1f, 4), between(0.1f, 2)});
        const Mat4& viewProjection = n % 2 ? ortho : perspective;
        const engine::gl::ViewVolume volume = engine::gl::ViewVolume::Of(viewProjection);
        const bool out = engine::gl::OutsideView(volume, mesh, model);
        if (out) {
            ++leftOut;
            EXPECT_TRUE(unseen(viewProjection, mesh, model))
                << "mesh " << static_cast<int>(mesh) << " at " << at.x << " " << at.y << " " << at.z;
        }
        // Far beyond the road's sides (more than 20 units past what is seen) is always left out.
        const Vector3 far{at.x + (at.x < 0 ? -200.0f : 200.0f), at.y, at.z};
        Mat4 moved = model;
        moved.m[12] = far.x;
        if (!engine::gl::OutsideView(volume, mesh, moved)) ++farOffKept;
    }
    EXPECT_GT(leftOut, 1000);
    EXPECT_EQ(farOffKept, 0);
    // No camera yet: nothing is left out.
    EXPECT_FALSE(
        engine::gl::OutsideView({}, Mesh::Cube, Mat4::TRS({0, 0, -1000}, Quaternion::identity(), Vector3::one())));
}

}  // namespace

#endif

/*
 * Tests the collision geometry on bare shape values, with no engine or scene. Small helpers build
 * the shapes from full sizes, whole heights and angles in degrees, and tables of cases feed them
 * to the functions under test. The first table asks for a yes-or-no overlap of solid shapes, the
 * second for the push between two footprints on the ground plane, and the last test checks the
 * step from a solid box to its footprint. Many distances lie just to either side of contact, so a
 * small error in a formula flips the answer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/PhysicsGeometry.h"

using namespace engine;
using namespace engine::geometry;

namespace {

WorldShape Sphere(Vector3 c, float r) { return WorldShape::Sphere(c, r); }
// The size is the full extent and is halved because the shape takes half extents: size 1 reaches
// 0.5 each way.
WorldShape Box(Vector3 c, Vector3 size, float yaw = 0, float pitch = 0) {
    return WorldShape::Box(c, Quaternion::Euler(pitch, yaw, 0), size * 0.5f);
}
// Upright capsule: centre, radius, whole height.
WorldShape Capsule(Vector3 c, float r, float h) {
    // Distance from the middle to each cap centre. Height 2 and radius 0.3 give 1 - 0.3 = 0.7, so
    // the caps end 0.7 + 0.3 = 1 from the middle. A height below twice the radius would turn the
    // segment upside down.
    const float half = h * 0.5f - r;
    return WorldShape::Capsule(c - Vector3{0, half, 0}, c + Vector3{0, half, 0}, r);
}
// The ends are cap centres, so the capsule reaches r beyond each of them.
WorldShape Lying(Vector3 a, Vector3 b, float r) { return WorldShape::Capsule(a, b, r); }

struct OverlapCase {
    const char* what;
    WorldShape a, b;
    bool overlap;
};

TEST(Geometry, OverlapOfEveryPairOfShapes) {
    // A unit box turned by 45 degrees has its corner at 0.5 x 1.414 = 0.707. Against a face at 0.5
    // it just touches with its centre at 1.207, and the cases sit 0.05 to either side.
    const float s2 = std::sqrt(2.0f);
    // Touching is not overlapping: unit spheres exactly 2 apart expect false. At corners and edges
    // the gap is diagonal: the capsule at 0.7, 0.7 is 0.2 x 1.414 = 0.283 from the edge, beyond
    // its radius 0.25, while at 0.65 the gap is 0.212.
    const OverlapCase cases[] = {
        {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({2.01f, 0, 0}, 1), false},
        {"spheres just in", Sphere({0, 0, 0}, 1), Sphere({1.99f, 0, 0}, 1), true},
        {"spheres touching only", Sphere({0, 0, 0}, 1), Sphere({2, 0, 0}, 1), false},
        {"sphere by a box face", Sphere({1.49f, 0, 0}, 1), Box({0, 0, 0}, {1, 1, 1}), true},
        {"sphere off a box corner", Sphere({1.2f, 1.2f, 0}, 0.9f), Box({0, 0, 0}, {1, 1, 1}), false},
        {"sphere inside a box", Sphere({0.1f, 0, 0}, 0.1f), Box({0, 0, 0}, {4, 4, 4}), true},
        {"sphere by a turned box", Sphere({1.3f, 0, 0}, 0.65f), Box({0, 0, 0}, {1, 1, 1}, 45),
         true},  // corner at 0.707
        {"sphere beside a turned box", Sphere({1.3f, 0, 0.8f}, 0.2f), Box({0, 0, 0}, {1, 1, 1}, 45), false},
        {"sphere above a capsule cap", Sphere({0, 2.4f, 0}, 0.5f), Capsule({0, 0, 0}, 0.5f, 3), false},
        {"sphere at a capsule cap", Sphere({0, 2.4f, 0}, 1), Capsule({0, 0, 0}, 0.5f, 3), true},
        {"capsules side by side", Capsule({0, 0, 0}, 0.3f, 2), Capsule({0.59f, 0.5f, 0}, 0.3f, 2), true},
        {"capsules apart", Capsule({0, 0, 0}, 0.3f, 2), Capsule({0.61f, 0, 0}, 0.3f, 2), false},
        {"capsules crossing", Lying({-2, 0, 0}, {2, 0, 0}, 0.1f), Lying({0, 0.15f, -2}, {0, 0.15f, 2}, 0.1f), true},
        {"capsules crossing high", Lying({-2, 0, 0}, {2, 0, 0}, 0.1f), Lying({0, 0.25f, -2}, {0, 0.25f, 2}, 0.1f),
         false},
        {"capsule standing on a box", Capsule({0, 1.49f, 0}, 0.5f, 2), Box({0, 0, 0}, {1, 1, 1}), true},
        {"capsule above a box", Capsule({0, 1.51f, 0}, 0.5f, 2), Box({0, 0, 0}, {1, 1, 1}), false},
        {"capsule through a box", Lying({-3, 0, 0}, {3, 0, 0}, 0.1f), Box({0, 0, 0}, {1, 1, 1}), true},
        {"capsule past a box edge", Lying({-3, 0.7f, 0.7f}, {3, 0.7f, 0.7f}, 0.25f), Box({0, 0, 0}, {1, 1, 1}), false},
        {"capsule at a box edge", Lying({-3, 0.65f, 0.65f}, {3, 0.65f, 0.65f}, 0.25f), Box({0, 0, 0}, {1, 1, 1}), true},
        {"boxes apart", Box({0, 0, 0}, {1, 1, 1}), Box({1.01f, 0, 0}, {1, 1, 1}), false},
        {"boxes in", Box({0, 0, 0}, {1, 1, 1}), Box({0.99f, 0, 0}, {1, 1, 1}), true},
        {"turned box corner into a box", Box({0, 0, 0}, {1, 1, 1}),
         Box({0.5f + 0.5f * s2 - 0.05f, 0, 0}, {1, 1, 1}, 45), true},
        {"turned box corner short of a box", Box({0, 0, 0}, {1, 1, 1}),
         Box({0.5f + 0.5f * s2 + 0.05f, 0, 0}, {1, 1, 1}, 45), false},
        {"pitched box edge under a box", Box({0, 0, 0}, {1, 1, 1}, 0, 45), Box({0, 1.197f, 0}, {1, 1, 1}),
         true},  // edge at 0.707
        {"pitched box edge clear of a box", Box({0, 0, 0}, {1, 1, 1}, 0, 45), Box({0, 1.217f, 0}, {1, 1, 1}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.what;
        // Swapping the arguments covers mixed pairs in both orders, such as box with sphere after
        // sphere with box.
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.what << " (other way round)";
    }
}

struct PushCase {
    const char* what;
    Footprint a, b;
    bool overlap;
    float nx, nz, depth;  // how b leaves a
};

Footprint Circle(float x, float z, float r, float y0 = 0, float y1 = 2) {
    Footprint f;
    f.cx = x;
    f.cz = z;
    f.r = r;
    f.minY = y0;
    f.maxY = y1;
    return f;
}
Footprint Rect(float x, float z, float hu, float hv, float yawDeg = 0) {
    Footprint f;
    f.isBox = true;
    f.cx = x;
    f.cz = z;
    // The box's first axis on the ground: (1, 0) at yaw 0, (0, -1) at 90. hu is the half extent
    // along it, hv the one across.
    f.ux = std::cos(yawDeg * Mathf::Deg2Rad);
    f.uz = -std::sin(yawDeg * Mathf::Deg2Rad);
    f.hu = hu;
    f.hv = hv;
    f.minY = 0;
    f.maxY = 2;
    return f;
}

TEST(Geometry, GroundPlanePushSeparatesAlongTheShortestWay) {
    const PushCase cases[] = {
        {"circles", Circle(0, 0, 0.5f), Circle(0.6f, 0, 0.5f), true, 1, 0, 0.4f},
        {"circles apart", Circle(0, 0, 0.5f), Circle(0, 1.01f, 0.5f), false, 0, 0, 0},
        {"circles at different heights", Circle(0, 0, 0.5f, 0, 1), Circle(0.5f, 0, 0.5f, 1.5f, 3), false, 0, 0, 0},
        {"circle into a box side", Rect(0, 0, 1, 0.5f), Circle(0, 0.8f, 0.5f), true, 0, 1, 0.2f},
        {"box onto a circle", Circle(0, 0.8f, 0.5f), Rect(0, 0, 1, 0.5f), true, 0, -1, 0.2f},
        {"circle centre inside a box", Rect(0, 0, 1, 0.5f), Circle(0.9f, 0, 0.2f), true, 1, 0, 0.3f},
        {"circle off a box corner", Rect(0, 0, 1, 1), Circle(1.3f, 1.3f, 0.5f), true, std::sqrt(0.5f), std::sqrt(0.5f),
         0.5f - 0.3f * std::sqrt(2.0f)},
        {"circle clear of a box corner", Rect(0, 0, 1, 1), Circle(1.3f, 1.3f, 0.4f), false, 0, 0, 0},
        {"boxes", Rect(0, 0, 1, 1), Rect(1.8f, 0.5f, 1, 1), true, 1, 0, 0.2f},
        {"boxes apart", Rect(0, 0, 1, 1), Rect(2.1f, 0, 1, 1), false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        float nx = 0, nz = 0, depth = 0;
        // A wrong answer ends the test, since the push values mean nothing then. Without an
        // overlap they are not compared, so the zeros in those rows are only fillers.
        ASSERT_EQ(Penetration(c.a, c.b, nx, nz, depth), c.overlap) << c.what;
        if (!c.overlap) continue;
        EXPECT_NEAR(nx, c.nx, 1e-4f) << c.what;
        EXPECT_NEAR(nz, c.nz, 1e-4f) << c.what;
        EXPECT_NEAR(depth, c.depth, 1e-4f) << c.what;
    }
}

TEST(Geometry, FootprintOfATurnedBoxKeepsItsYaw) {
    const Footprint f = FootprintOf(Box({3, 1, 4}, {4, 2, 1}, 90));  // long side now along z
    EXPECT_TRUE(f.isBox);
    // The sign is dropped because an axis and its opposite describe the same box.
    EXPECT_NEAR(std::fabs(f.ux * 0 + f.uz * 1), 1, 1e-5f);  // its first axis (the long one) points along z
    EXPECT_NEAR(f.hu, 2, 1e-4f);
    EXPECT_NEAR(f.hv, 0.5f, 1e-4f);
    EXPECT_NEAR(f.minY, 0, 1e-5f);
    EXPECT_NEAR(f.maxY, 2, 1e-5f);
}

}  // namespace

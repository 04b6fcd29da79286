#include <gtest/gtest.h>

#include "platform/Math.h"

using engine::Vector3;

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(VectorSlerp, TurnsAlongTheArcAndBlendsLengths) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector3 a, b;
        float t;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 0.5f, {h, 0, h}},          // a quarter turn, halfway: on the arc, not the chord
        {{0, 0, 2}, {4, 0, 0}, 0.5f, {3 * h, 0, 3 * h}},  // lengths blend linearly
        {{0, 0, 1}, {1, 0, 0}, 0, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, 1, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, 2, {1, 0, 0}},     // t held to 0..1
        {{0, 0, 1}, {0, 0, 3}, 0.5f, {0, 0, 2}},  // one direction: only the length changes
        {{0, 0, 0}, {0, 0, 2}, 0.5f, {0, 0, 1}},  // no direction to turn from: a straight blend
    };
    for (const Case& c : cases) ExpectNear(Vector3::Slerp(c.a, c.b, c.t), c.expected);
}

TEST(VectorSlerp, OppositeDirectionsTurnThroughARightAngleInTheGroundPlane) {
    const Vector3 mid = Vector3::Slerp({0, 0, 1}, {0, 0, -1}, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 1, 1e-5f);
    EXPECT_NEAR(mid.y, 0, 1e-5f);
    EXPECT_NEAR(mid.z, 0, 1e-5f);
}

TEST(VectorEquality, PointsWithinTheToleranceAreTheSamePlace) {
    EXPECT_TRUE(Vector3::Approximately({1, 2, 3}, {1, 2, 3 + 5e-6f}));
    EXPECT_FALSE(Vector3::Approximately({1, 2, 3}, {1, 2, 3.0001f}));
}

}  // namespace

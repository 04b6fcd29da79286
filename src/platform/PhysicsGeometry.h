#pragma once
// Collision geometry in world space: the shapes the physics world tests each step, their overlap and
// ray tests, and their footprints on the ground plane, where bodies are pushed apart.
#include <cstdint>

#include "platform/Math.h"

namespace engine::geometry {

struct Aabb {
    Vector3 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// One collider as it stands in the world this step.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center;
    float radius = 0;                                                         // sphere, capsule
    Vector3 a, b;                                                             // capsule: the segment the radius sweeps
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // box: unit world axes
    Vector3 half;                                                             // box: half extents along those axes
    Aabb bounds;

    static WorldShape Sphere(Vector3 c, float r);
    static WorldShape Capsule(Vector3 a, Vector3 b, float r);
    static WorldShape Box(Vector3 c, const Quaternion& rot, Vector3 half);
    void ComputeBounds();
    void Translate(Vector3 d);
};

// Strict overlap: shapes that only touch do not overlap, so bodies pushed exactly apart stay quiet.
bool Overlap(const WorldShape& s, const WorldShape& t);
bool Contains(const WorldShape& s, Vector3 p);

// First entry of a ray (unit `dir`) into the shape within `maxDistance`. A ray that starts inside the
// shape does not hit it, so a query from an object's own centre does not report that object.
bool Raycast(const WorldShape& s, Vector3 origin, Vector3 dir, float maxDistance, float& distance, Vector3& normal);

// The ground-plane outline of a shape (x, z) with its height range; boxes keep their yaw.
struct Footprint {
    bool isBox = false;
    float cx = 0, cz = 0;
    float r = 0;           // circle
    float ux = 1, uz = 0;  // box: unit first axis; the second is (-uz, ux)
    float hu = 0, hv = 0;  // box: half extents along the two axes
    float minY = 0, maxY = 0;
};
Footprint FootprintOf(const WorldShape& s);

// How far `b` must move along (nx, nz) to stop overlapping `a` on the ground plane; false when they
// don't overlap (or their height ranges don't meet). Coincident circles get no direction (nx = nz = 0).
bool Penetration(const Footprint& a, const Footprint& b, float& nx, float& nz, float& depth);

float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2);
Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);

}  // namespace engine::geometry

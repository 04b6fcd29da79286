/*
 * Builds boxes, spheres and capsules in world space and tells whether two overlap, whether one
 * holds a point and where a ray enters one. The factory functions fill in a shape together with
 * its bounds, and Overlap checks those bounds before it picks the exact test for the two kinds. To
 * push bodies apart, FootprintOf flattens a shape to a circle or a turned rectangle with a height
 * range, and Penetration turns two of these into a direction and a depth. No state is kept between
 * calls, so code that changes a shape's fields has to bring its bounds up to date itself.
 */
#include "platform/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geometry {
namespace {

float Dot(Vector3 a, Vector3 b) { return Vector3::Dot(a, b); }

// Measures p along each box axis and clamps it to the half extent, which needs unit axes and
// extents that are not negative. A point inside comes back as itself, so its distance is 0 up to
// rounding.
Vector3 ClosestPointOnBox(const WorldShape& box, Vector3 p) {
    Vector3 d = p - box.center;
    Vector3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float h = box.half[i];
        q += box.axis[i] * std::clamp(Dot(d, box.axis[i]), -h, h);
    }
    return q;
}

float BoxPointDistanceSq(const WorldShape& box, Vector3 p) { return (ClosestPointOnBox(box, p) - p).sqrMagnitude(); }

// Squared distance from a segment to a box. The distance to a convex set is convex along a line, so a
// golden-section search over the segment finds its minimum.
float BoxSegmentDistanceSq(const WorldShape& box, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    if (ab.sqrMagnitude() < 1e-12f) return BoxPointDistanceSq(box, a);
    // The golden ratio lets one of the two inner points serve again in the next step, so each step
    // costs one new distance. The interval shrinks to 0.618 of its length each time and falls
    // below 1e-5 after about 24 steps; 40 is only a cap.
    constexpr float kPhi = 0.6180339887f;
    float lo = 0, hi = 1;
    float x1 = hi - kPhi * (hi - lo), x2 = lo + kPhi * (hi - lo);
    float f1 = BoxPointDistanceSq(box, a + ab * x1), f2 = BoxPointDistanceSq(box, a + ab * x2);
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kPhi * (hi - lo);
            f1 = BoxPointDistanceSq(box, a + ab * x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kPhi * (hi - lo);
            f2 = BoxPointDistanceSq(box, a + ab * x2);
        }
    }
    // The search samples only points between the ends, so the ends are measured here in case the
    // minimum lies on one.
    return std::min({f1, f2, BoxPointDistanceSq(box, a), BoxPointDistanceSq(box, b)});
}

// Separating-axis test of two oriented boxes (the 15 axes).
bool BoxBoxOverlap(const WorldShape& A, const WorldShape& B) {
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Dot(A.axis[i], B.axis[j]);
            // Parallel edges have a cross product of zero length, where both sides of the test are
            // nearly 0 and rounding could show a gap that is not there; the small addition
            // prevents that.
            absR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    const Vector3 d = B.center - A.center;
    const float t[3] = {Dot(d, A.axis[0]), Dot(d, A.axis[1]), Dot(d, A.axis[2])};
    // Reads half as an array, which relies on x, y and z lying next to each other in Vector3.
    const float* a = &A.half.x;
    const float* b = &B.half.x;
    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(t[i]) >= a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        // The centre offset is known along A's axes only, so the test below carries it over to B's
        // axis j through column j of R.
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >= ra + b[j]) return false;
    }
    // The cross products of A's edge i with B's edge j. Such an axis is at right angles to both
    // edges, so only the other two extents of each box count.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            const float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist >= ra + rb) return false;
        }
    }
    return true;
}

// Takes the nearer root of the quadratic for a unit dir. From x = -3 towards a unit sphere at 0, b
// = -3, cc = 8 and disc = 1, so t = 2. A start inside gives a negative t and false; t is written
// even then, so read it only after true.
bool RaySphere(Vector3 c, float r, Vector3 o, Vector3 dir, float& t) {
    const Vector3 m = o - c;
    const float b = Dot(m, dir);
    const float cc = m.sqrMagnitude() - r * r;
    if (cc > 0 && b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

WorldShape WorldShape::Sphere(Vector3 c, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = c;
    s.radius = std::fabs(r);
    s.ComputeBounds();
    return s;
}

WorldShape WorldShape::Capsule(Vector3 a, Vector3 b, float r) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::fabs(r);
    s.ComputeBounds();
    return s;
}

WorldShape WorldShape::Box(Vector3 c, const Quaternion& rot, Vector3 half) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.axis[0] = rot * Vector3::right();
    s.axis[1] = rot * Vector3::up();
    s.axis[2] = rot * Vector3::forward();
    // A mirrored scale gives negative extents but the same box; the clamp in ClosestPointOnBox
    // needs -h to be no greater than h.
    s.half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    s.ComputeBounds();
    return s;
}

void WorldShape::ComputeBounds() {
    switch (kind) {
        case ShapeKind::Sphere: {
            const Vector3 r{radius, radius, radius};
            bounds = {center - r, center + r};
            break;
        }
        case ShapeKind::Capsule: {
            const Vector3 r{radius, radius, radius};
            bounds = {Vector3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - r,
                      Vector3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + r};
            break;
        }
        case ShapeKind::Box: {
            Vector3 e;
            for (int i = 0; i < 3; ++i) {
                const Vector3 w = axis[i] * half[i];
                // Adds up how far each half axis reaches in x, y and z. A cube of half extent 1
                // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 in x.
                e += Vector3{std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)};
            }
            bounds = {center - e, center + e};
            break;
        }
    }
}

// Shifts the position fields of every kind without asking which one this is; a and b matter only
// to a capsule. Axes and extents do not depend on position, so the bounds can be shifted too.
void WorldShape::Translate(Vector3 d) {
    center += d;
    a += d;
    b += d;
    bounds.min += d;
    bounds.max += d;
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment this short counts as a point, which also avoids dividing by almost 0.
    if (len2 < 1e-12f) return a;
    return a + ab * std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Closest points of two segments (after Ericson, Real-Time Collision Detection 5.1.9).
float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Dot(d2, r);
    float s = 0, t = 0;
    constexpr float kEps = 1e-12f;
    if (a <= kEps && e <= kEps) return r.sqrMagnitude();
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float denom = a * e - b * b;
            // For parallel segments denom is about 0 and no single s is best, so s starts at 0 and
            // t is fitted to it.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is forced to an end, s has to be found again for that end. From (0, 0, 0)-(4,
            // 0, 0) to (3, 1, 0)-(3, 3, 0), t comes out as -0.5 and becomes 0, s is 12 / 16 =
            // 0.75, and the squared distance is 1.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

bool Overlap(const WorldShape& s, const WorldShape& t) {
    if (!s.bounds.Overlaps(t.bounds)) return false;
    // After the swap s never has the later kind, so the cases below cover just those pairs. They
    // depend on the order of ShapeKind; changing the enum would send pairs to the wrong test.
    if (s.kind > t.kind) return Overlap(t, s);  // order: Box < Sphere < Capsule
    const float rr = (s.radius + t.radius) * (s.radius + t.radius);
    switch (s.kind) {
        case ShapeKind::Box:
            switch (t.kind) {
                case ShapeKind::Box:
                    return BoxBoxOverlap(s, t);
                case ShapeKind::Sphere:
                    return BoxPointDistanceSq(s, t.center) < t.radius * t.radius;
                case ShapeKind::Capsule: {
                    // The search below takes the nearer end into account, so an end within the radius
                    // settles it the same way; so does a segment far beyond the box's bounding sphere.
                    const float r2 = t.radius * t.radius;
                    if (BoxPointDistanceSq(s, t.a) < r2 || BoxPointDistanceSq(s, t.b) < r2) return true;
                    // The half diagonal reaches the corners, and the small surplus keeps rounding
                    // from dropping a near hit. Half extents (1, 2, 2) and radius 0.5 give 3.5 *
                    // 1.001 + 0.0001 = 3.5036.
                    const float beyond = (s.half.magnitude() + t.radius) * 1.001f + 1e-4f;
                    if ((ClosestPointOnSegment(s.center, t.a, t.b) - s.center).sqrMagnitude() > beyond * beyond)
                        return false;
                    return BoxSegmentDistanceSq(s, t.a, t.b) < r2;
                }
            }
            break;
        case ShapeKind::Sphere:
            if (t.kind == ShapeKind::Sphere) return (s.center - t.center).sqrMagnitude() < rr;
            return (ClosestPointOnSegment(s.center, t.a, t.b) - s.center).sqrMagnitude() < rr;
        case ShapeKind::Capsule:
            return SegmentSegmentDistanceSq(s.a, s.b, t.a, t.b) < rr;
    }
    return false;
}

bool Contains(const WorldShape& s, Vector3 p) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return (p - s.center).sqrMagnitude() < s.radius * s.radius;
        case ShapeKind::Capsule:
            return (ClosestPointOnSegment(p, s.a, s.b) - p).sqrMagnitude() < s.radius * s.radius;
        case ShapeKind::Box: {
            const Vector3 d = p - s.center;
            for (int i = 0; i < 3; ++i)
                if (std::fabs(Dot(d, s.axis[i])) >= s.half[i]) return false;
            return true;
        }
    }
    return false;
}

// Writes distance and normal only when it returns true.
bool Raycast(const WorldShape& s, Vector3 o, Vector3 dir, float maxDistance, float& distance, Vector3& normal) {
    // This matters most for a capsule: a start in its middle lies outside both end spheres and
    // could otherwise hit one of them from within.
    if (Contains(s, o)) return false;
    float best = std::numeric_limits<float>::infinity();
    switch (s.kind) {
        case ShapeKind::Sphere: {
            float t;
            if (RaySphere(s.center, s.radius, o, dir, t)) best = t;
            break;
        }
        case ShapeKind::Capsule: {
            float t;
            // Whole spheres are tested at the ends. Their inner halves lie within the capsule, so
            // a ray from outside meets the surface earlier and the smaller distance wins.
            if (RaySphere(s.a, s.radius, o, dir, t)) best = std::min(best, t);
            if (RaySphere(s.b, s.radius, o, dir, t)) best = std::min(best, t);
            // The side: a ray against the infinite cylinder, kept where it lands between the ends.
            const Vector3 axis = s.b - s.a;
            const float len2 = axis.sqrMagnitude();
            if (len2 > 1e-12f) {
                const Vector3 m = o - s.a;
                const float md = Dot(m, axis), nd = Dot(dir, axis);
                // The quadratic is scaled by len2, which saves normalizing the axis. It is 0 for a
                // ray parallel to the axis, which can enter only through an end.
                const float a = len2 - nd * nd;
                const float k = m.sqrMagnitude() - s.radius * s.radius;
                const float b = len2 * Dot(m, dir) - nd * md;
                const float c = len2 * k - md * md;
                if (std::fabs(a) > 1e-12f) {
                    const float disc = b * b - a * c;
                    if (disc >= 0) {
                        const float tc = (-b - std::sqrt(disc)) / a;
                        // Also scaled, from 0 at s.a to len2 at s.b. For a segment (0, 0, 0)-(0,
                        // 2, 0) of radius 1 and a ray from (-3, 1, 0) along +x, disc is 16, tc is
                        // (12 - 4) / 4 = 2 and along is 2 of 4, so the side is hit.
                        const float along = md + tc * nd;
                        if (tc >= 0 && along >= 0 && along <= len2) best = std::min(best, tc);
                    }
                }
            }
            break;
        }
        case ShapeKind::Box: {
            // The ray is inside the box between the latest entry and the earliest exit over the
            // three pairs of faces; tmin starts at 0 so that nothing behind the start counts.
            float tmin = 0, tmax = std::numeric_limits<float>::infinity();
            int hitAxis = -1;
            float hitSign = 1;
            const Vector3 d = o - s.center;
            for (int i = 0; i < 3; ++i) {
                const float p = Dot(d, s.axis[i]);
                const float v = Dot(dir, s.axis[i]);
                const float h = s.half[i];
                if (std::fabs(v) < 1e-12f) {
                    if (p < -h || p > h) return false;
                    continue;
                }
                float t1 = (-h - p) / v, t2 = (h - p) / v;
                // A ray moving along +axis enters by the face at -h, whose normal points back
                // along -axis; the swap below marks the opposite case. From -3 towards a box of
                // half extent 1, t1 = 2, t2 = 4 and the sign stays -1.
                float sign = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1;
                }
                if (t1 > tmin) {
                    tmin = t1;
                    hitAxis = i;
                    hitSign = sign;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            // No face was entered after distance 0, as with a start lying on the surface, so there
            // is no normal to give.
            if (hitAxis < 0) return false;
            best = tmin;
            if (best <= maxDistance) {
                distance = best;
                normal = s.axis[hitAxis] * hitSign;
                return true;
            }
            return false;
        }
    }
    if (!(best <= maxDistance)) return false;
    distance = best;
    const Vector3 p = o + dir * best;
    const Vector3 core = s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(p, s.a, s.b);
    normal = (p - core).normalized();
    return true;
}

Footprint FootprintOf(const WorldShape& s) {
    Footprint f;
    f.cx = s.center.x;
    f.cz = s.center.z;
    f.minY = s.bounds.min.y;
    f.maxY = s.bounds.max.y;
    // A capsule becomes the circle around its middle whatever its tilt; the length of a leaning
    // one shows only in the height range.
    if (s.kind != ShapeKind::Box) {
        f.r = s.radius;
        return f;
    }
    f.isBox = true;
    // The yaw of the box: its first axis laid flat (or its third when the first points up).
    Vector3 u{s.axis[0].x, 0, s.axis[0].z};
    if (u.sqrMagnitude() < 1e-6f) u = {s.axis[2].x, 0, s.axis[2].z};
    u = u.normalized();
    // The outline needs a unit axis, so world x stands in when neither axis gave a usable
    // direction.
    if (u.sqrMagnitude() < 0.5f) u = Vector3::right();
    f.ux = u.x;
    f.uz = u.z;
    // Extents of the whole box measured along the flat axes.
    const float vx = -u.z, vz = u.x;
    f.hu = f.hv = 0;
    // Sums all three axes, so a tilted box gets the rectangle that covers it. Half extents (1, 2,
    // 1) tipped 90 degrees about x give hu = 1 and hv = 2.
    for (int i = 0; i < 3; ++i) {
        const Vector3 w = s.axis[i] * s.half[i];
        f.hu += std::fabs(w.x * u.x + w.z * u.z);
        f.hv += std::fabs(w.x * vx + w.z * vz);
    }
    return f;
}

namespace {

// Circle `c` against box `b`: the push that moves the circle out, as a direction from the box.
bool CircleBox(const Footprint& c, const Footprint& b, float& nx, float& nz, float& depth) {
    const float vx = -b.uz, vz = b.ux;
    const float dx = c.cx - b.cx, dz = c.cz - b.cz;
    const float pu = dx * b.ux + dz * b.uz, pv = dx * vx + dz * vz;
    const float qu = std::clamp(pu, -b.hu, b.hu), qv = std::clamp(pv, -b.hv, b.hv);
    // The clamp changed something, so the centre is outside the rectangle and the push runs from
    // the nearest point to it. With hu = hv = 1, r = 0.5 and the centre at (1.25, 0), the depth is
    // 0.5 - 0.25 = 0.25.
    if (pu != qu || pv != qv) {
        const float eu = pu - qu, ev = pv - qv;
        const float dist = std::sqrt(eu * eu + ev * ev);
        depth = c.r - dist;
        if (depth <= 0) return false;
        const float lu = eu / dist, lv = ev / dist;
        nx = lu * b.ux + lv * vx;
        nz = lu * b.uz + lv * vz;
        return true;
    }
    // The centre is inside, so the circle leaves by the nearer side and must clear its own radius
    // as well. With hu = 2, hv = 1, r = 0.5 and the centre at (1.5, 0), du = 0.5 beats dv = 1 and
    // the depth is 1.
    const float du = b.hu - std::fabs(pu), dv = b.hv - std::fabs(pv);
    if (du <= dv) {
        depth = c.r + du;
        const float s = pu >= 0 ? 1.0f : -1.0f;
        nx = b.ux * s;
        nz = b.uz * s;
    } else {
        depth = c.r + dv;
        const float s = pv >= 0 ? 1.0f : -1.0f;
        nx = vx * s;
        nz = vz * s;
    }
    return true;
}

// Separating-axis test on the two side directions of each rectangle, keeping the axis with the
// least overlap. The outputs may have been written even when it returns false.
bool BoxBox2D(const Footprint& a, const Footprint& b, float& nx, float& nz, float& depth) {
    const float axes[4][2] = {{a.ux, a.uz}, {-a.uz, a.ux}, {b.ux, b.uz}, {-b.uz, b.ux}};
    const float dx = b.cx - a.cx, dz = b.cz - a.cz;
    depth = std::numeric_limits<float>::infinity();
    for (const auto& ax : axes) {
        auto radius = [&](const Footprint& f) {
            return f.hu * std::fabs(f.ux * ax[0] + f.uz * ax[1]) + f.hv * std::fabs(-f.uz * ax[0] + f.ux * ax[1]);
        };
        const float dist = dx * ax[0] + dz * ax[1];
        const float o = radius(a) + radius(b) - std::fabs(dist);
        if (o <= 0) return false;
        if (o < depth) {
            depth = o;
            // Turns the axis to point from a to b. Two aligned squares of half extent 1 with
            // offset (1.5, 0.25) overlap by 0.5 in x and 1.75 in z, so b is pushed 0.5 along +x.
            const float s = dist >= 0 ? 1.0f : -1.0f;
            nx = ax[0] * s;
            nz = ax[1] * s;
        }
    }
    return true;
}

}  // namespace

bool Penetration(const Footprint& a, const Footprint& b, float& nx, float& nz, float& depth) {
    if (a.minY >= b.maxY || b.minY >= a.maxY) return false;
    if (!a.isBox && !b.isBox) {
        const float dx = b.cx - a.cx, dz = b.cz - a.cz;
        const float d2 = dx * dx + dz * dz;
        const float rs = a.r + b.r;
        if (d2 >= rs * rs) return false;
        const float d = std::sqrt(d2);
        depth = rs - d;
        if (d > 1e-7f) {
            nx = dx / d;
            nz = dz / d;
        } else {
            // The result is still true and depth the full sum of the radii, so the caller has to
            // choose a direction itself.
            nx = nz = 0;
        }
        return true;
    }
    if (a.isBox && b.isBox) return BoxBox2D(a, b, nx, nz, depth);
    if (!a.isBox) {
        // Circle a, box b: the circle leaves the box along n, so the box leaves the circle along -n.
        if (!CircleBox(a, b, nx, nz, depth)) return false;
        nx = -nx;
        nz = -nz;
        return true;
    }
    // Here b is the circle, so the push from CircleBox already moves b and keeps its sign.
    return CircleBox(b, a, nx, nz, depth);
}

}  // namespace engine::geometry

// Colliders and rigid bodies: their shapes in the world and how they join and leave it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "platform/Physics.h"

namespace engine {

using geometry::WorldShape;

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Compares bytes rather than values, so 0 and -0 differ and a NaN matches its own copy; inputs
// equal in this sense give the same sums again.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

}  // namespace

void Collider::OnEnable() { gameObject().engine().GetSystem<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

// The quick path does not compare center or dimensions with the stored ones, so sameMake must be
// false once either has changed.
const WorldShape& Collider::Remake(std::uint64_t stamp, Vector3 dimensions, bool sameMake) const {
    const Transform& t = transform();
    if (sameMake && OnlyTopMoved(t)) {
        // The same sums as a shape made afresh, from where they differ: the top's position on.
        const Vector3 c = carried_.turned + carried_.top->localPosition;
        // shapeSpan_ still holds because rotation and scale are unchanged. The centre is taken
        // from the ends, as WorldShape::Capsule does, so it rounds the same way.
        if (shape_.kind == geometry::ShapeKind::Capsule) {
            shape_.a = c - shapeSpan_;
            shape_.b = c + shapeSpan_;
            shape_.center = (shape_.a + shape_.b) * 0.5f;
        } else {
            shape_.center = c;
        }
        shape_.ComputeBounds();
    } else {
        // WorldCenter refreshes carried_ and a capsule's ComputeShape refreshes shapeSpan_, which
        // the next quick remake reads.
        shape_ = ComputeShape(t, WorldCenter(t));
        shapeCenter_ = center;
        shapeDimensions_ = dimensions;
    }
    shapeStamp_ = stamp;
    ++shapeSerial_;
    return shape_;
}

Vector3 Collider::WorldCenter(const Transform& t) const {
    // As Transform::TransformPoint, keeping what a chain of one or two transforms needs to carry it.
    const Transform* top = t.parent() ? t.parent() : &t;
    if (top->parent()) {
        // With three or more transforms in the chain nothing is carried; the null makes
        // OnlyTopMoved refuse, so the next remake is a full one.
        carried_.top = nullptr;
        return t.TransformPoint(center);
    }
    Vector3 p = center;
    if (top != &t) {
        p = t.localRotation * Vector3::Scale(t.localScale, p) + t.localPosition;
        carried_.ownPosition = t.localPosition;
        carried_.ownRotation = t.localRotation;
        carried_.ownScale = t.localScale;
    }
    // Everything but the top's position. With center (1, 0, 0), top scale 2, no rotation and
    // position (5, 0, 0), this is (2, 0, 0) and the result (7, 0, 0); moving the top to x = 6 then
    // takes one addition to give 8.
    carried_.turned = top->localRotation * Vector3::Scale(top->localScale, p);
    carried_.own = &t;
    carried_.top = top;
    carried_.topRotation = top->localRotation;
    carried_.topScale = top->localScale;
    return carried_.turned + top->localPosition;
}

bool Collider::OnlyTopMoved(const Transform& t) const {
    const Carried& k = carried_;
    if (!k.top || k.own != &t) return false;
    if (k.top == &t) {
        if (t.parent()) return false;
    } else if (t.parent() != k.top || k.top->parent() || !SameBits(t.localPosition, k.ownPosition) ||
               !SameBits(t.localRotation, k.ownRotation) || !SameBits(t.localScale, k.ownScale)) {
        return false;
    }
    return SameBits(k.top->localRotation, k.topRotation) && SameBits(k.top->localScale, k.topScale);
}

// Searches from this object up to the root, so the nearest body wins; one that has no world or is
// about to be destroyed is passed over and the search goes on.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components()) {
            const Component& component = *c;
            // A final type, so its exact type answers (no cast walk).
            if (typeid(component) == typeid(Rigidbody))
                if (auto* rb = static_cast<Rigidbody*>(c.get()); rb->world_ && !rb->IsPendingDestroy()) return rb;
        }
    return nullptr;
}

WorldShape BoxCollider::ComputeShape(const Transform& t, Vector3 worldCenter) const {
    const Vector3 s = t.lossyScale();
    return WorldShape::Box(worldCenter, t.rotation(), Vector3::Scale(size, s) * 0.5f);
}

WorldShape SphereCollider::ComputeShape(const Transform& t, Vector3 worldCenter) const {
    const Vector3 s = t.lossyScale();
    // The sphere stays round under uneven scale by taking the largest: radius 0.5 with scale (1,
    // -3, 2) gives 1.5.
    return WorldShape::Sphere(worldCenter, radius * std::max(MaxAbs(s.x, s.y), std::fabs(s.z)));
}

WorldShape CapsuleCollider::ComputeShape(const Transform& t, Vector3 worldCenter) const {
    const Vector3 s = t.lossyScale();
    const float r = radius * MaxAbs(s.x, s.z);
    // Height includes the round ends: height 2 and radius 0.5 at scale 1 leave 0.5 each way. A
    // height under twice the radius clamps to 0, which makes a sphere.
    const float halfSegment = std::max(0.0f, height * std::fabs(s.y) * 0.5f - r);
    const Vector3 up = t.rotation() * Vector3::up();
    shapeSpan_ = up * halfSegment;
    return WorldShape::Capsule(worldCenter - shapeSpan_, worldCenter + shapeSpan_, r);
}

void Rigidbody::OnEnable() { gameObject().engine().GetSystem<PhysicsWorld>().Add(*this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

}  // namespace engine

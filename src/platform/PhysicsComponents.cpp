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

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

}  // namespace

void Collider::OnEnable() { gameObject().engine().GetSystem<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

const WorldShape& Collider::Shape() const {
    const Transform& t = transform();
    const std::uint64_t stamp = t.poseStamp();
    const Vector3 dimensions = Dimensions();
    if (stamp != shapeStamp_ || !SameBits(center, shapeCenter_) || !SameBits(dimensions, shapeDimensions_)) {
        shape_ = ComputeShape(t);
        shapeStamp_ = stamp;
        shapeCenter_ = center;
        shapeDimensions_ = dimensions;
        ++shapeSerial_;
    }
    return shape_;
}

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

WorldShape BoxCollider::ComputeShape(const Transform& t) const {
    const Vector3 s = t.lossyScale();
    return WorldShape::Box(t.TransformPoint(center), t.rotation(), Vector3::Scale(size, s) * 0.5f);
}

WorldShape SphereCollider::ComputeShape(const Transform& t) const {
    const Vector3 s = t.lossyScale();
    return WorldShape::Sphere(t.TransformPoint(center), radius * std::max(MaxAbs(s.x, s.y), std::fabs(s.z)));
}

WorldShape CapsuleCollider::ComputeShape(const Transform& t) const {
    const Vector3 s = t.lossyScale();
    const float r = radius * MaxAbs(s.x, s.z);
    const float halfSegment = std::max(0.0f, height * std::fabs(s.y) * 0.5f - r);
    const Vector3 c = t.TransformPoint(center);
    const Vector3 up = t.rotation() * Vector3::up();
    return WorldShape::Capsule(c - up * halfSegment, c + up * halfSegment, r);
}

void Rigidbody::OnEnable() { gameObject().engine().GetSystem<PhysicsWorld>().Add(*this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

}  // namespace engine

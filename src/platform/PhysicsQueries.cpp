// Ray casts and overlap tests against the colliders of a world, as they stand now.
#include <algorithm>

#include "platform/Physics.h"

namespace engine {

using geometry::WorldShape;

namespace {

// The filter both queries share, run before any shape is tested, so a rejected collider costs no
// geometry work.
bool Queried(const Collider& c, int layerMask, QueryTriggers triggers) {
    const GameObject& go = c.gameObject();
    // A collider counts as gone as soon as it or its object is marked for destruction, even while
    // colliders_ still lists it.
    if (go.IsPendingDestroy() || c.IsPendingDestroy() || go.sceneHandle() == kHiddenScene) return false;
    if (triggers == QueryTriggers::Ignore && c.isTrigger) return false;
    // Masking with 31 keeps the shift within the 32 bits of the mask, so layer 33 would test bit
    // 1. A mask of -1 accepts every layer.
    return ((1u << (static_cast<unsigned>(go.layer) & 31u)) & static_cast<unsigned>(layerMask)) != 0;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) const {
    const Vector3 dir = direction.normalized();
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    bool found = false;
    RaycastHit best;
    // Doubles as the search limit: with maxDistance 10 and a hit at 4, later shapes are cast
    // against with a limit of 4.
    best.distance = maxDistance;
    // Compared only once found is true, so this 0 never competes with a real id.
    std::uint32_t bestId = 0;
    for (Collider* c : colliders_) {
        if (!Queried(*c, layerMask, triggers)) continue;
        float d;
        Vector3 normal;
        if (!geometry::Raycast(c->Shape(), origin, dir, best.distance, d, normal)) continue;
        // Equal distances go to the older collider, so results do not depend on storage order.
        if (found && (d > best.distance || (d == best.distance && c->id_ > bestId))) continue;
        found = true;
        bestId = c->id_;
        best.collider = c;
        best.distance = d;
        best.normal = normal;
        best.point = origin + dir * d;
    }
    // On a miss the caller's hit keeps whatever it held before.
    if (found) hit = best;
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 position, float radius, int layerMask,
                                                   QueryTriggers triggers) const {
    std::vector<Collider*> out;
    const WorldShape probe = WorldShape::Sphere(position, radius);
    for (Collider* c : colliders_)
        if (Queried(*c, layerMask, triggers) && geometry::Overlap(probe, c->Shape())) out.push_back(c);
    // Ascending ids give callers the same order however colliders_ happens to be arranged.
    std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
    return out;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    return Engine::Current().GetSystem<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance, layerMask,
                                                               triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggers triggers) {
    // Filled and dropped: this form still goes through every collider for the nearest hit rather
    // than stopping at the first.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, QueryTriggers triggers) {
    return Engine::Current().GetSystem<PhysicsWorld>().OverlapSphere(position, radius, layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    Engine::Current().GetSystem<PhysicsWorld>().IgnoreLayerCollision(a, b, ignore);
}

}  // namespace engine

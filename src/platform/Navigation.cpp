/*
 * Moves agents over a union of axis-aligned rectangles on the x/z plane, without searching for a
 * path. Agents and scene areas register with NavMesh when enabled and keep a pointer back to it,
 * which is cleared when either side goes away. SetDestination() only stores a target snapped to
 * walkable ground; OnFixedStep() then moves each agent one step at a time. Walkability tests and
 * snapping both go through ForEachArea(), so registered and scene rectangles count alike.
 */
#include "platform/Navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

}  // namespace

// ---- agent ----

void NavMeshAgent::OnEnable() { gameObject().engine().GetSystem<NavMesh>().Add(*this); }

void NavMeshAgent::OnDisable() {
    // A disabled agent forgets where it was going, so enabling it again starts from rest.
    ResetPath();
    if (mesh_) mesh_->Remove(*this);
}

// Does nothing if OnDisable() already removed the agent, because Remove() clears mesh_.
void NavMeshAgent::OnDestroy() {
    if (mesh_) mesh_->Remove(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
    return mesh_ && !IsPendingDestroy() && mesh_->IsWalkable(transform().position());
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!isOnNavMesh()) return false;
    // Storing the snapped point lets an agent sent off the road come to rest at its edge, and
    // remainingDistance() counts down to that point.
    destination_ = mesh_->ClosestWalkablePoint(target);
    hasPath_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    velocity_ = Vector3::zero();
}

bool NavMeshAgent::Warp(Vector3 position) {
    // A disabled agent has no mesh_, so the system is looked up instead; if none is found, the
    // position is accepted unchecked.
    NavMesh* mesh = mesh_ ? mesh_ : gameObject().engine().FindSystem<NavMesh>();
    if (mesh && !mesh->IsWalkable(position)) return false;
    transform().SetPosition(position);
    ResetPath();
    return true;
}

float NavMeshAgent::remainingDistance() const {
    return hasPath_ ? FlatDistance(transform().position(), destination_) : 0.0f;
}

// ---- walkable ground ----

void WalkableArea::OnEnable() {
    NavMesh& mesh = gameObject().engine().GetSystem<NavMesh>();
    mesh_ = &mesh;
    mesh.sceneAreas_.push_back(this);
}

void WalkableArea::OnDisable() {
    if (!mesh_) return;
    auto& list = mesh_->sceneAreas_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    mesh_ = nullptr;
}

NavMesh::NavMesh(Engine& /*engine*/) {}

// Components may outlive the system, so their pointers are cleared to keep a later OnDisable()
// from reaching into a destroyed mesh.
NavMesh::~NavMesh() {
    for (NavMeshAgent* a : agents_) {
        a->mesh_ = nullptr;
        a->slot_ = -1;
    }
    for (WalkableArea* w : sceneAreas_) w->mesh_ = nullptr;
}

template <typename F>
void NavMesh::ForEachArea(F&& f) const {
    for (const Area& a : areas_) f(a);
    for (const WalkableArea* w : sceneAreas_) {
        // Read where the object stands now, so an area moved with its road piece stays right.
        const Vector3 p = w->transform().position();
        // Taking the absolute size keeps min <= max, which std::clamp in ClosestWalkablePoint()
        // requires.
        const float hx = std::fabs(w->size.x) * 0.5f, hz = std::fabs(w->size.y) * 0.5f;
        const float cx = p.x + w->center.x, cz = p.z + w->center.y;
        // Scene areas pass id 0, which cannot clash with registered ids, as those count up from 1.
        f(Area{0, cx - hx, cz - hz, cx + hx, cz + hz});
    }
}

int NavMesh::AddWalkableArea(Vector2 cornerA, Vector2 cornerB) {
    const int id = nextAreaId_++;
    areas_.push_back(Area{id, std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y),
                          std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y)});
    return id;
}

bool NavMesh::RemoveWalkableArea(int id) {
    const auto it = std::find_if(areas_.begin(), areas_.end(), [id](const Area& a) { return a.id == id; });
    if (it == areas_.end()) return false;
    areas_.erase(it);
    return true;
}

// Scene areas stay. If there are none, the whole plane becomes walkable again.
void NavMesh::ClearWalkableAreas() { areas_.clear(); }

bool NavMesh::IsWalkable(Vector3 p) const {
    if (areas_.empty() && sceneAreas_.empty()) return true;
    bool inside = false;
    ForEachArea(
        [&](const Area& a) { inside = inside || (p.x >= a.minX && p.x <= a.maxX && p.z >= a.minZ && p.z <= a.maxZ); });
    return inside;
}

Vector3 NavMesh::ClosestWalkablePoint(Vector3 p) const {
    if (IsWalkable(p)) return p;
    Vector3 best = p;
    float bestD = std::numeric_limits<float>::infinity();
    ForEachArea([&](const Area& a) {
        const Vector3 q{std::clamp(p.x, a.minX, a.maxX), p.y, std::clamp(p.z, a.minZ, a.maxZ)};
        const float d = FlatDistance(p, q);
        // The strict comparison keeps the first area found when two are equally near.
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    });
    return best;
}

void NavMesh::Add(NavMeshAgent& a) {
    if (a.mesh_) return;
    a.mesh_ = this;
    a.slot_ = static_cast<int>(agents_.size());
    agents_.push_back(&a);
}

void NavMesh::Remove(NavMeshAgent& a) {
    if (a.mesh_ != this) return;
    const auto slot = static_cast<std::size_t>(a.slot_);
    // Fills the gap with the last agent, so removal takes constant time but changes the order. If
    // `a` is itself the last, it is copied onto itself, which is why its slot is reset only at the
    // end.
    agents_[slot] = agents_.back();
    agents_[slot]->slot_ = a.slot_;
    agents_.pop_back();
    a.mesh_ = nullptr;
    a.slot_ = -1;
}

void NavMesh::OnFixedStep(float dt) {
    // Moving runs no game code, so the list cannot change under the loop.
    for (std::size_t i = 0; i < agents_.size(); ++i) Move(*agents_[i], dt);
}

void NavMesh::Move(NavMeshAgent& a, float dt) {
    // Cleared first, so every early return below reports an agent at rest.
    a.velocity_ = Vector3::zero();
    if (!a.hasPath_ || a.isStopped || a.IsPendingDestroy() || a.gameObject().IsPendingDestroy()) return;
    Transform& t = a.transform();
    const Vector3 p = t.position();
    if (!IsWalkable(p)) return;
    // Measured to the stopping circle: 10 units away with stoppingDistance 2 leaves 8. At speed
    // 3.5 and dt 0.02 the step is 0.07, and the min below keeps the last step from overshooting.
    const float left = FlatDistance(p, a.destination_) - std::max(a.stoppingDistance, 0.0f);
    if (left <= 1e-5f || a.speed <= 0) return;
    const float step = std::min(a.speed * dt, left);
    // Height is left out, so the agent keeps its own y.
    const Vector3 dir = Vector3{a.destination_.x - p.x, 0, a.destination_.z - p.z}.normalized();
    Vector3 next = p + dir * step;
    if (!IsWalkable(next)) {
        // Blocked by the edge of the walkable ground: go on at full speed along the edge, the way a path
        // round a corner would, rather than leave it.
        const float sx = dir.x >= 0 ? 1.0f : -1.0f, sz = dir.z >= 0 ? 1.0f : -1.0f;
        const Vector3 alongX{p.x + sx * step, p.y, p.z}, alongZ{p.x, p.y, p.z + sz * step};
        // An axis the agent is hardly heading along is ruled out, so it does not slide sideways
        // when facing an edge almost squarely.
        const bool okX = std::fabs(dir.x) > 0.05f && IsWalkable(alongX);
        const bool okZ = std::fabs(dir.z) > 0.05f && IsWalkable(alongZ);
        // If both axes are open, take the one with the larger share of the direction: (0.8, 0,
        // 0.6) goes along x.
        if (okX && (!okZ || std::fabs(dir.x) >= std::fabs(dir.z)))
            next = alongX;
        else if (okZ)
            next = alongZ;
        else
            return;
    }
    t.SetPosition(next);
    // Taken from the step actually made, so sliding along an edge reports, and turns the agent to,
    // the slide direction. dt must be above zero.
    a.velocity_ = (next - p) / dt;
    if (a.updateRotation && a.velocity_.sqrMagnitude() > 1e-10f) t.SetRotation(Quaternion::LookRotation(a.velocity_));
}

}  // namespace engine

// The physics world of one Engine: who takes part, the step in order, and what each step gathers.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/PhysicsStep.h"

namespace engine {

namespace {

// Contact searches a step may make while pushes carry bodies beyond what the last one saw.
constexpr int kMaxSearches = 32;
// How far past its usual reach a body's contact search may look.
constexpr float kMaxReachScale = 2.0f;
// What a search of the grid and the ordering of the pairs it found cost, in passes over those pairs
// (measured in a pile: about ten).
constexpr long long kSearchPasses = 8;

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), s_(std::make_unique<Scratch>()) {
    std::fill(std::begin(layerMeets_), std::end(layerMeets_), ~std::uint32_t{0});
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) {
        c->world_ = nullptr;
        c->slot_ = -1;
    }
    for (Rigidbody* b : bodies_) {
        b->world_ = nullptr;
        b->slot_ = -1;
    }
}

void PhysicsWorld::Add(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    c.id_ = nextId_++;
    c.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    const auto slot = static_cast<std::size_t>(c.slot_);
    colliders_[slot] = colliders_.back();
    colliders_[slot]->slot_ = c.slot_;
    colliders_.pop_back();
    c.world_ = nullptr;
    c.slot_ = -1;
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.world_) return;
    b.world_ = this;
    b.slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    b.settledStep_ = 0;  // a body that comes back starts afresh
    ++bodyEpoch_;
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b.world_ != this) return;
    const auto slot = static_cast<std::size_t>(b.slot_);
    bodies_[slot] = bodies_.back();
    bodies_[slot]->slot_ = b.slot_;
    bodies_.pop_back();
    b.world_ = nullptr;
    b.slot_ = -1;
    ++bodyEpoch_;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    for (const int layer : {a, b})
        if (layer < 0 || layer > 31)
            throw std::invalid_argument("layer " + std::to_string(layer) + " is out of range (0 to 31)");
    const auto ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
    const std::uint32_t before = layerMeets_[ua];
    if (ignore) {
        layerMeets_[ua] &= ~(1u << ub);
        layerMeets_[ub] &= ~(1u << ua);
    } else {
        layerMeets_[ua] |= 1u << ub;
        layerMeets_[ub] |= 1u << ua;
    }
    if (layerMeets_[ua] == before) return;
    layersChanged_ = true;
    layersFiltered_ = std::any_of(std::begin(layerMeets_), std::end(layerMeets_),
                                  [](std::uint32_t m) { return m != ~std::uint32_t{0}; });
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    for (const int layer : {a, b})
        if (layer < 0 || layer > 31)
            throw std::invalid_argument("layer " + std::to_string(layer) + " is out of range (0 to 31)");
    return (layerMeets_[a] >> b & 1u) == 0;
}

Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    // Looking the body up means a walk over components; the answer only changes when a body comes or
    // goes or the collider's chain of parents changes, so keep it until then.
    c.bodyCacheSerial_ = c.shapeSerial_;
    std::uint64_t chain = 1469598103934665603ull;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        chain = (chain ^ reinterpret_cast<std::uintptr_t>(t)) * 1099511628211ull;
    if (c.bodyCacheEpoch_ != bodyEpoch_ || c.bodyCacheChain_ != chain) {
        c.bodyCache_ = c.attachedRigidbody();
        c.bodyCacheEpoch_ = bodyEpoch_;
        c.bodyCacheChain_ = chain;
    }
    return c.bodyCache_;
}

void PhysicsWorld::OnFixedStep(float dt) {
    stats_ = {};
    ++stepCount_;
    Integrate(dt);
    Gather();
    Spread();
    // Pushes that carry bodies beyond what the contact search saw may meet new neighbours: look for them
    // and push again, within the step's budget. While a pile spreads (many newcomers, or bodies carried
    // beyond what the search saw within a few passes), each search of the grid comes out of the budget
    // too: a search of a dense pile costs many passes, and it would search again every pass or two.
    long long budget = separationBudget;
    auto search = [&] {
        const int searched = stats_.contactRebuilds;
        FindContacts();
        if (stats_.contactRebuilds > searched && !s_->dealFours)
            budget -= kSearchPasses * static_cast<long long>(s_->contacts.size());
    };
    search();
    if (!s_->contacts.empty()) {
        Order();
        for (int round = 0; round < kMaxSearches; ++round) {
            Relax(budget);
            if (budget <= 0 || !MovedBeyondReach()) break;
            search();
            Order();
        }
    }
    Settle();
    // A step that had to search again looks further the next time; a quiet one a little less far.
    if (stats_.contactSearches > 1)
        reachScale_ = std::min(kMaxReachScale, reachScale_ * 1.5f);
    else
        reachScale_ = std::max(1.0f, reachScale_ * 0.98f);
    FindTriggerCandidates();
    FindTriggers();
    const auto hooks = std::chrono::steady_clock::now();
    Dispatch();
    stats_.hooksMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - hooks).count();
}

void PhysicsWorld::Integrate(float dt) {
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic || b->IsPendingDestroy()) continue;
        if (b->useGravity) b->velocity += gravity * dt;
        if (b->velocity == Vector3::zero()) continue;
        Transform& t = b->transform();
        Vector3 p = t.position() + b->velocity * dt;
        if (b->useGravity && p.y < groundHeight) {
            p.y = groundHeight;
            if (b->velocity.y < 0) b->velocity.y = 0;
        }
        t.SetPosition(p);
    }
}

void PhysicsWorld::Gather() {
    Scratch& s = *s_;
    s.lastCount = s.proxies.size();
    s.bodies.clear();
    s.px.clear();
    s.pz.clear();
    s.placed.clear();
    s.bodyProxies.clear();
    // Each record is filled where it stands (a record is large, and most of it is the shape); most
    // colliders on a level stand still with nothing to move them, and their records are left as the
    // last step wrote them.
    if (s.proxies.size() < colliders_.size()) s.proxies.resize(colliders_.size());
    s.inPlace.resize(s.proxies.size());
    std::size_t count = 0;
    // Gathering only reads transforms: a parent shared by many colliders is checked once.
    const Transform::PoseStampsHeld held;
    for (Collider* c : colliders_) {
        GameObject& go = c->gameObject();
        if (go.IsPendingDestroy() || c->IsPendingDestroy() || go.sceneHandle() == kHiddenScene) continue;
        const geometry::WorldShape& shape = c->Shape();
        // A shape not made again since the body was last looked up stands on the same chain (its pose
        // stamp would be new otherwise): the same body.
        Rigidbody* const body =
            c->bodyCacheEpoch_ == bodyEpoch_ && c->bodyCacheSerial_ == c->shapeSerial_ ? c->bodyCache_ : FindBody(*c);
        const std::uint32_t layer = static_cast<std::uint32_t>(go.layer) & 31u;
        const bool trigger = c->isTrigger;
        const int last =
            c->gatherStep_ != 0 && c->gatherStep_ + 1 == stepCount_ ? static_cast<int>(c->gatherIndex_) : -1;
        // A collider with no body to move it, whose shape was not made again since the last step and
        // whose id, layer and trigger flag are as they were, stands exactly as its last record says.
        const bool unchanged = last >= 0 && !body && !c->gatherBody_ && c->gatherSerial_ == c->shapeSerial_ &&
                               c->gatherId_ == c->id_ && c->gatherLayer_ == layer && c->gatherTrigger_ == trigger;
        c->gatherStep_ = stepCount_;
        if (unchanged && static_cast<std::size_t>(last) == count) {
            // Its record, written for it at this place last step, holds.
            s.inPlace[count++] = 1;
            continue;
        }
        s.inPlace[count] = 0;
        Proxy& p = s.proxies[count];
        p.collider = c;
        p.go = &go;
        p.id = c->id_;
        p.trigger = trigger;
        p.layer = layer;
        p.shape = shape;
        p.body = body;
        p.last = last;
        p.unchanged = unchanged;
        c->gatherIndex_ = static_cast<std::uint32_t>(count);
        c->gatherSerial_ = c->shapeSerial_;
        c->gatherId_ = p.id;
        c->gatherLayer_ = p.layer;
        c->gatherBody_ = p.body;
        c->gatherTrigger_ = p.trigger;
        p.bodyIndex = -1;
        p.pushable = false;
        p.reach = 0;
        p.foot = {};
        if (p.body) {
            Rigidbody& rb = *p.body;
            if (rb.stepStamp_ != stepCount_) {
                rb.stepStamp_ = stepCount_;
                rb.stepIndex_ = static_cast<int>(s.bodies.size());
                s.bodies.push_back(&rb);
                s.px.push_back(0);
                s.pz.push_back(0);
                s.placed.push_back(0);
            }
            p.bodyIndex = rb.stepIndex_;
            s.bodyProxies.push_back(static_cast<std::uint32_t>(count));
            if (!p.trigger) {
                p.pushable = !rb.isKinematic;
                p.foot = geometry::FootprintOf(p.shape);
                // Neighbours this close may be met while the push moves things about; a move beyond it
                // makes the step look for contacts again.
                if (p.pushable)
                    p.reach = 0.5f * reachScale_ * (p.foot.isBox ? std::min(p.foot.hu, p.foot.hv) : p.foot.r);
                const auto b = static_cast<std::size_t>(p.bodyIndex);
                if (!s.placed[b]) {
                    // The body's point: its first solid footprint's centre.
                    s.placed[b] = 1;
                    s.px[b] = p.foot.cx;
                    s.pz[b] = p.foot.cz;
                }
            }
        }
        ++count;
    }
    s.proxies.resize(count);
    s.inPlace.resize(count);
    // Where each body's point started this step, and its reach.
    const std::size_t nb = s.bodies.size();
    s.qx = s.px;
    s.qz = s.pz;
    s.reach.assign(nb, 0);
    s.free.assign(nb, 0);
    std::vector<std::uint8_t>& seen = s.seen;
    seen.assign(nb, 0);
    for (const std::uint32_t i : s.bodyProxies) {
        const Proxy& p = s.proxies[i];
        if (p.trigger) continue;
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        s.reach[b] = seen[b] ? std::min(s.reach[b], p.reach) : p.reach;
        seen[b] = 1;
        if (p.pushable) s.free[b] = 1;
    }
    stats_.colliders = static_cast<int>(s.proxies.size());
}

}  // namespace engine

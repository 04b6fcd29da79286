// The physics world of one Engine: who takes part, the step in order, and the trigger entries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/PhysicsStep.h"

namespace engine {

using physics::GridBox;
using physics::IndexPair;
using physics::PairKey;

namespace {

// Contact searches a step may make while pushes carry bodies beyond what the last one saw.
constexpr int kMaxSearches = 32;
// How far past its usual reach a body's contact search may look.
constexpr float kMaxReachScale = 2.0f;

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), s_(std::make_unique<Scratch>()) {}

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

Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    // Looking the body up means a walk over components; the answer only changes when a body comes or
    // goes or the collider's chain of parents changes, so keep it until then.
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
    FindContacts();
    if (!s_->contacts.empty()) {
        Order();
        // Pushes that carry bodies beyond what the contact search saw may meet new neighbours: look for
        // them and push again, within the step's budget.
        long long budget = separationBudget;
        for (int round = 0; round < kMaxSearches; ++round) {
            Relax(budget);
            if (budget <= 0 || !MovedBeyondReach()) break;
            FindContacts();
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
    Dispatch();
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
    s.proxies.clear();
    s.bodies.clear();
    s.px.clear();
    s.pz.clear();
    s.placed.clear();
    s.proxies.reserve(colliders_.size());
    for (Collider* c : colliders_) {
        GameObject& go = c->gameObject();
        if (go.IsPendingDestroy() || c->IsPendingDestroy() || go.sceneHandle() == kHiddenScene) continue;
        Proxy p;
        p.collider = c;
        p.go = &go;
        p.id = c->id_;
        p.trigger = c->isTrigger;
        p.shape = c->ComputeShape(c->transform());
        p.body = FindBody(*c);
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
        s.proxies.push_back(p);
    }
    // Where each body's point started this step, and its reach.
    const std::size_t nb = s.bodies.size();
    s.qx = s.px;
    s.qz = s.pz;
    s.reach.assign(nb, 0);
    s.free.assign(nb, 0);
    std::vector<std::uint8_t> seen(nb, 0);
    for (const Proxy& p : s.proxies) {
        if (p.trigger || p.bodyIndex < 0) continue;
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        s.reach[b] = seen[b] ? std::min(s.reach[b], p.reach) : p.reach;
        seen[b] = 1;
        if (p.pushable) s.free[b] = 1;
    }
    stats_.colliders = static_cast<int>(s.proxies.size());
}

void PhysicsWorld::FindTriggerCandidates() {
    // On the final positions. Colliders that fit a grid cell go into one of two grids, triggers and
    // the rest; a wide one (a gate's wall, the road follower) asks the grids for what it meets.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.boxes.resize(n);
    s.triggers.clear();
    s.others.clear();
    s.big.clear();
    s.wide.clear();
    float triggerCell = 0, otherCell = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        s.boxes[i] = physics::MakeBox(p.shape.bounds, 0);
        const float w = s.boxes[i].width();
        if (p.trigger && w > cellSize) {
            s.big.push_back(i);
        } else if (p.trigger) {
            s.triggers.push_back(i);
            triggerCell = std::max(triggerCell, w);
        } else if (w > cellSize) {
            s.wide.push_back(i);
        } else {
            s.others.push_back(i);
            otherCell = std::max(otherCell, w);
        }
    }
    s.candidates.clear();
    auto consider = [&](std::uint32_t i, std::uint32_t j) {
        const Proxy& a = s.proxies[i];
        const Proxy& b = s.proxies[j];
        if (a.go != b.go && !(a.body && a.body == b.body)) s.candidates.push_back(IndexPair(i, j));
    };
    physics::CellGrid& triggerGrid = s.grid;
    physics::CellGrid& otherGrid = s.otherGrid;
    triggerGrid.Build(s.boxes, s.triggers, triggerCell);
    otherGrid.Build(s.boxes, s.others, otherCell);
    triggerGrid.ForEachPair(consider);
    // Small triggers and small others: the fewer ask the grid of the more.
    if (s.triggers.size() <= s.others.size()) {
        for (const std::uint32_t t : s.triggers)
            otherGrid.ForEachNear(s.boxes[t], [&](std::uint32_t i) { consider(t, i); });
    } else {
        for (const std::uint32_t i : s.others)
            triggerGrid.ForEachNear(s.boxes[i], [&](std::uint32_t t) { consider(i, t); });
    }
    for (const std::uint32_t i : s.wide) triggerGrid.ForEachNear(s.boxes[i], [&](std::uint32_t t) { consider(i, t); });
    // A wide trigger meets everything; two wide triggers meet once.
    for (std::size_t k = 0; k < s.big.size(); ++k) {
        const std::uint32_t t = s.big[k];
        const physics::GridBox& q = s.boxes[t];
        triggerGrid.ForEachNear(q, [&](std::uint32_t j) { consider(t, j); });
        otherGrid.ForEachNear(q, [&](std::uint32_t j) { consider(t, j); });
        for (const std::uint32_t j : s.wide)
            if (q.Overlaps(s.boxes[j])) consider(t, j);
        for (std::size_t m = k + 1; m < s.big.size(); ++m)
            if (q.Overlaps(s.boxes[s.big[m]])) consider(t, s.big[m]);
    }
}

void PhysicsWorld::FindTriggers() {
    Scratch& s = *s_;
    s.overlapping.clear();
    s.events.clear();
    for (const std::uint64_t key : s.candidates) {
        const Proxy& a = s.proxies[key >> 32];
        const Proxy& b = s.proxies[key & 0xffffffffu];
        if (geometry::Overlap(a.shape, b.shape)) s.overlapping.push_back(PairKey(a.id, b.id));
    }
    std::sort(s.overlapping.begin(), s.overlapping.end());
    stats_.triggerPairs = static_cast<int>(s.overlapping.size());

    s.fresh.clear();
    std::set_difference(s.overlapping.begin(), s.overlapping.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(s.fresh));
    if (!s.fresh.empty()) {
        // The colliders behind each new pair's ids.
        std::vector<std::pair<std::uint32_t, Collider*>> byId;
        byId.reserve(s.proxies.size());
        for (const Proxy& p : s.proxies) byId.emplace_back(p.id, p.collider);
        std::sort(byId.begin(), byId.end());
        auto find = [&](std::uint32_t id) {
            return std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, static_cast<Collider*>(nullptr)))
                ->second;
        };
        for (const std::uint64_t key : s.fresh) {
            const auto idA = static_cast<std::uint32_t>(key >> 32), idB = static_cast<std::uint32_t>(key & 0xffffffffu);
            s.events.push_back(Event{Ref<Collider>(find(idA)), Ref<Collider>(find(idB)), idA, idB});
        }
    }
    previous_.swap(s.overlapping);
    stats_.entered = static_cast<int>(s.events.size());
}

void PhysicsWorld::Dispatch() {
    auto live = [this](const Ref<Collider>& r, std::uint32_t id) {
        const Collider* c = r.get();
        return c && c->world_ == this && c->id_ == id && !c->IsPendingDestroy() && !c->gameObject().IsPendingDestroy();
    };
    // Handlers may destroy, hide or spawn anything. A pair is one contact, so both of its objects hear it
    // (the engine skips an object that has meanwhile gone inactive or been destroyed); but a collider
    // that an earlier pair's handler switched off takes part in no later pair.
    const std::vector<Event> events = std::move(s_->events);
    s_->events.clear();
    for (const Event& e : events) {
        if (!live(e.a, e.idA) || !live(e.b, e.idB)) continue;
        engine_.DeliverTriggerEnter(e.a->gameObject(), *e.b);
        if (Collider* a = e.a.get(); a && e.b) engine_.DeliverTriggerEnter(e.b->gameObject(), *a);
    }
}

}  // namespace engine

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
    s.lastProxies.swap(s.proxies);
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
        if (c->gatherStep_ != 0 && c->gatherStep_ + 1 == stepCount_) p.last = static_cast<int>(c->gatherIndex_);
        c->gatherStep_ = stepCount_;
        c->gatherIndex_ = static_cast<std::uint32_t>(s.proxies.size());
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

namespace {

bool SameShape(const geometry::WorldShape& a, const geometry::WorldShape& b) {
    if (a.kind != b.kind || a.radius != b.radius || !(a.center == b.center)) return false;
    switch (a.kind) {
        case geometry::ShapeKind::Sphere:
            return true;
        case geometry::ShapeKind::Capsule:
            return a.a == b.a && a.b == b.b;
        case geometry::ShapeKind::Box:
            return a.half == b.half && a.axis[0] == b.axis[0] && a.axis[1] == b.axis[1] && a.axis[2] == b.axis[2];
    }
    return false;
}

// The finest cell of one of the trigger search's grids: the widest of its items that is no wider than
// `limit`, and no finer than a quarter of it.
float FitCell(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float limit) {
    float cell = 0.25f * limit;
    for (const std::uint32_t i : ids) {
        const float w = boxes[i].width();
        if (w <= limit) cell = std::max(cell, w);
    }
    return cell;
}

}  // namespace

void PhysicsWorld::FindTriggerCandidates() {
    // On the final positions. A collider that stands exactly as it stood last step (same shape, same
    // body, still a trigger or not) is still; a pair of still colliders overlaps as it did then, and
    // FindTriggers carries it over. The search looks only for pairs with a collider that moved, came or
    // changed: each kind (moving or still, trigger or not) has its own grid, and moving colliders ask
    // the grids of what they may pair with. Colliders too wide for a grid are read against the rest.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.boxes.resize(n);
    s.still.assign(n, 0);
    s.moving.clear();
    s.movingTriggers.clear();
    s.stillTriggers.clear();
    s.movingOthers.clear();
    s.stillOthers.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        s.boxes[i] = physics::MakeBox(p.shape.bounds, 0);
        if (p.last >= 0 && static_cast<std::size_t>(p.last) < s.lastProxies.size()) {
            const Proxy& q = s.lastProxies[static_cast<std::size_t>(p.last)];
            // The centre first: it sits beside the collider in the record, and most movers differ there.
            s.still[i] = q.collider == p.collider && q.shape.center == p.shape.center && q.id == p.id &&
                         q.trigger == p.trigger && q.body == p.body && SameShape(q.shape, p.shape);
        }
        if (!s.still[i]) s.moving.push_back(i);
        (p.trigger ? (s.still[i] ? s.stillTriggers : s.movingTriggers) : (s.still[i] ? s.stillOthers : s.movingOthers))
            .push_back(i);
    }
    s.candidates.clear();
    if (s.moving.empty()) return;
    // What the pair rule reads, packed.
    s.owners.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) s.owners[i] = {s.proxies[i].go, s.proxies[i].body};
    auto consider = [&](std::uint32_t i, std::uint32_t j) {
        const Scratch::Owner& a = s.owners[i];
        const Scratch::Owner& b = s.owners[j];
        if (a.go != b.go && !(a.body && a.body == b.body)) s.candidates.push_back(IndexPair(i, j));
    };
    auto build = [&](physics::TieredGrid& grid, const std::vector<std::uint32_t>& ids) {
        grid.Build(s.boxes, ids, FitCell(s.boxes, ids, cellSize));
    };
    build(s.movingTriggerGrid, s.movingTriggers);
    build(s.stillTriggerGrid, s.stillTriggers);
    build(s.movingOtherGrid, s.movingOthers);
    build(s.stillOtherGrid, s.stillOthers);
    s.wideFlag.assign(n, 0);
    for (const physics::TieredGrid* g :
         {&s.movingTriggerGrid, &s.stillTriggerGrid, &s.movingOtherGrid, &s.stillOtherGrid})
        for (const std::uint32_t i : g->wide()) s.wideFlag[i] = 1;

    // Moving triggers: with each other, with still triggers and with the rest.
    // Moving triggers and moving others: the fewer ask; moving others also ask the still triggers.
    const bool triggersAsk = s.movingTriggers.size() <= s.movingOthers.size();
    s.movingTriggerGrid.ForEachPair(consider);
    for (const std::uint32_t t : s.movingTriggers) {
        if (s.wideFlag[t]) continue;
        const GridBox& q = s.boxes[t];
        s.stillTriggerGrid.ForEachNear(q, t, [&](std::uint32_t j) { consider(t, j); });
        s.stillOtherGrid.ForEachNear(q, t, [&](std::uint32_t j) { consider(t, j); });
        if (triggersAsk) s.movingOtherGrid.ForEachNear(q, t, [&](std::uint32_t j) { consider(t, j); });
    }
    for (const std::uint32_t o : s.movingOthers) {
        if (s.wideFlag[o]) continue;
        const GridBox& q = s.boxes[o];
        s.stillTriggerGrid.ForEachNear(q, o, [&](std::uint32_t j) { consider(o, j); });
        if (!triggersAsk) s.movingTriggerGrid.ForEachNear(q, o, [&](std::uint32_t j) { consider(o, j); });
    }
    // Wide colliders against everything they may pair with (moving ones against all, still ones against
    // the moving); a pair of two wide ones is read by the first.
    for (std::uint32_t w = 0; w < n; ++w) {
        if (!s.wideFlag[w]) continue;
        const bool wTrigger = s.proxies[w].trigger;
        const GridBox& q = s.boxes[w];
        auto test = [&](std::uint32_t j) {
            if (j == w || (s.wideFlag[j] && j < w) || (!wTrigger && !s.proxies[j].trigger)) return;
            if (q.Overlaps(s.boxes[j])) consider(w, j);
        };
        if (s.still[w]) {
            for (const std::uint32_t j : s.moving) test(j);
        } else {
            for (std::uint32_t j = 0; j < n; ++j) test(j);
        }
    }
}

void PhysicsWorld::FindTriggers() {
    Scratch& s = *s_;
    s.events.clear();
    // Pairs with a moving collider: tested now.
    s.tested.clear();
    for (const std::uint64_t key : s.candidates) {
        const auto i = static_cast<std::uint32_t>(key >> 32), j = static_cast<std::uint32_t>(key & 0xffffffffu);
        const Proxy& a = s.proxies[i];
        const Proxy& b = s.proxies[j];
        if (!geometry::Overlap(a.shape, b.shape)) continue;
        if (a.id < b.id)
            s.tested.push_back({PairKey(a.id, b.id), i, j});
        else
            s.tested.push_back({PairKey(a.id, b.id), j, i});
    }
    // Pairs of still colliders: as they were.
    s.fromLast.assign(s.lastProxies.size(), -1);
    for (std::uint32_t i = 0; i < s.proxies.size(); ++i)
        if (s.still[i]) s.fromLast[static_cast<std::size_t>(s.proxies[i].last)] = static_cast<int>(i);
    s.touching.clear();
    for (const Scratch::Touching& t : s.lastTouching) {
        const int a = s.fromLast[t.a], b = s.fromLast[t.b];
        if (a >= 0 && b >= 0)
            s.touching.push_back({t.key, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
    }
    // New pairs, in the order of their ids: tested pairs that did not overlap last step.
    const std::size_t fresh = s.touching.size();
    for (const Scratch::Touching& t : s.tested)
        if (!s.lastKeys.Contains(t.key)) s.touching.push_back(t);
    std::sort(s.touching.begin() + static_cast<std::ptrdiff_t>(fresh), s.touching.end());
    for (std::size_t k = fresh; k < s.touching.size(); ++k) {
        const Proxy& a = s.proxies[s.touching[k].a];
        const Proxy& b = s.proxies[s.touching[k].b];
        s.events.push_back(Event{Ref<Collider>(a.collider), Ref<Collider>(b.collider), a.id, b.id});
    }
    for (const Scratch::Touching& t : s.tested)
        if (s.lastKeys.Contains(t.key)) s.touching.push_back(t);
    s.lastKeys.Reset(s.touching.size());
    for (const Scratch::Touching& t : s.touching) s.lastKeys.Insert(t.key);
    s.lastTouching.swap(s.touching);
    stats_.triggerPairs = static_cast<int>(s.lastTouching.size());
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

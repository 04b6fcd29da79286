// The trigger search of the physics world: which pairs with a trigger overlap after the step, which of
// them are new, and their delivery.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

#include "platform/PhysicsStep.h"

namespace engine {

using physics::GridBox;
using physics::IndexPair;
using physics::PairKey;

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
    // body, still a trigger or not, same layer) is still; a pair of still colliders overlaps as it did
    // then, and FindTriggers carries it over. The search looks only for pairs with a collider that
    // moved, came or changed: moving triggers, moving others and (when they are the fewer) still ones
    // are put in grids, and each set asks the grids of what it may pair with, the smaller set asking.
    // Colliders too wide for a grid are read against the rest.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.boxes.resize(n);
    s.owners.resize(n);
    s.still.assign(n, 0);
    // A still collider's proxy index, by its last step's one (FindTriggers carries their pairs over).
    s.fromLast.assign(s.lastProxies.size(), -1);
    s.moving.clear();
    s.movingTriggers.clear();
    s.stillTriggers.clear();
    s.movingOthers.clear();
    s.stillOthers.clear();
    // Which layers meet changed: every pair is looked at again.
    const bool anyStill = !layersChanged_;
    layersChanged_ = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        const geometry::Aabb& b = p.shape.bounds;
        s.boxes[i] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
        // What the pair rule reads, packed.
        s.owners[i] = {p.go, p.body, 1u << p.layer, layerMeets_[p.layer]};
        if (anyStill && p.last >= 0 && static_cast<std::size_t>(p.last) < s.lastProxies.size()) {
            if (!p.body) {
                // Nothing moved it after Gather: the collider itself says (without reading last step's
                // record, which is most of what the still ones cost).
                s.still[i] = p.unchanged;
            } else {
                // A body's colliders move with its push: compared with their last records.
                const Proxy& q = s.lastProxies[static_cast<std::size_t>(p.last)];
                // The centre first: it sits beside the collider in the record, and most movers differ there.
                s.still[i] = q.collider == p.collider && q.shape.center == p.shape.center && q.id == p.id &&
                             q.trigger == p.trigger && q.body == p.body && q.layer == p.layer &&
                             SameShape(q.shape, p.shape);
            }
        }
        if (s.still[i])
            s.fromLast[static_cast<std::size_t>(p.last)] = static_cast<int>(i);
        else
            s.moving.push_back(i);
        (p.trigger ? (s.still[i] ? s.stillTriggers : s.movingTriggers) : (s.still[i] ? s.stillOthers : s.movingOthers))
            .push_back(i);
    }
    // Moving triggers on a layer that ignores itself (the shots) never pair with their own layer: each
    // such layer has a grid of its own whose pairs are never enumerated.
    for (std::size_t g = 0; g < s.loneUsed; ++g) s.lone[g].ids.clear();
    s.loneUsed = 0;
    if (layersFiltered_) {
        auto lone = [&](std::uint32_t i) {
            const std::uint32_t layer = s.proxies[i].layer;
            return !(layerMeets_[layer] >> layer & 1u);
        };
        int groupOf[32];
        std::fill(std::begin(groupOf), std::end(groupOf), -1);
        for (const std::uint32_t i : s.movingTriggers) {
            if (!lone(i)) continue;
            const std::uint32_t layer = s.proxies[i].layer;
            if (groupOf[layer] < 0) {
                groupOf[layer] = static_cast<int>(s.loneUsed++);
                if (s.lone.size() < s.loneUsed) s.lone.emplace_back();
                s.lone[s.loneUsed - 1].layer = layer;
            }
            s.lone[static_cast<std::size_t>(groupOf[layer])].ids.push_back(i);
        }
        if (s.loneUsed > 0) std::erase_if(s.movingTriggers, lone);
    }
    const auto lone = std::span(s.lone.data(), s.loneUsed);
    // A still grid stays good while its colliders have stood still, at the same places, every step since
    // it was built.
    auto keep = [&](Scratch::KeptGrid& k, const std::vector<std::uint32_t>& ids) {
        if (!k.built || k.items.size() != ids.size()) {
            k.built = false;
            return;
        }
        for (std::size_t m = 0; m < ids.size(); ++m) {
            const Scratch::KeptGrid::Item& e = k.items[m];
            const Proxy& p = s.proxies[ids[m]];
            if (e.index != ids[m] || e.collider != p.collider || e.id != p.id) {
                k.built = false;
                return;
            }
        }
    };
    keep(s.keptStillTriggers, s.stillTriggers);
    keep(s.keptStillOthers, s.stillOthers);
    s.candidates.clear();
    if (s.moving.empty()) return;
    auto consider = [&](std::uint32_t i, std::uint32_t j) {
        const Scratch::Owner& a = s.owners[i];
        const Scratch::Owner& b = s.owners[j];
        if (a.go != b.go && !(a.body && a.body == b.body) && (a.meets & b.bit)) s.candidates.push_back(IndexPair(i, j));
    };
    auto build = [&](physics::TieredGrid& grid, const std::vector<std::uint32_t>& ids) {
        grid.Build(s.boxes, ids, FitCell(s.boxes, ids, cellSize));
    };
    // The layers among `ids`.
    auto layersOf = [&](const std::vector<std::uint32_t>& ids) {
        std::uint32_t bits = 0;
        for (const std::uint32_t i : ids) bits |= s.owners[i].bit;
        return bits;
    };
    // Each of `ids` (not wide) against the items of `grid`, on `layers`; one that meets none of those
    // layers (an enemy's wake volume and the shots) does not ask.
    auto ask = [&](const std::vector<std::uint32_t>& ids, const physics::TieredGrid& grid, std::uint32_t layers) {
        for (const std::uint32_t i : ids) {
            if (s.wideFlag[i] || !(s.owners[i].meets & layers)) continue;
            grid.ForEachNear(s.boxes[i], i, [&](std::uint32_t j) { consider(i, j); });
        }
    };
    // Two sets that pair: the fewer ask the other's grid.
    auto meet = [&](const std::vector<std::uint32_t>& a, const physics::TieredGrid& gridA, std::uint32_t layersA,
                    const std::vector<std::uint32_t>& b, const physics::TieredGrid& gridB, std::uint32_t layersB) {
        if (a.size() <= b.size())
            ask(a, gridB, layersB);
        else
            ask(b, gridA, layersA);
    };
    // Still colliders and moving ones: the fewer ask the others' grids; still ones that ask need no grid
    // of their own.
    const bool stillAsk = s.stillTriggers.size() + s.stillOthers.size() <= s.moving.size();
    build(s.movingTriggerGrid, s.movingTriggers);
    for (Scratch::LoneLayer& l : lone) build(l.grid, l.ids);
    build(s.movingOtherGrid, s.movingOthers);
    auto buildStill = [&](Scratch::KeptGrid& k, const std::vector<std::uint32_t>& ids) {
        if (k.built) return;
        for (std::size_t g = 0; g < k.used; ++g) k.layers[g].ids.clear();
        k.used = 0;
        int groupOf[32];
        std::fill(std::begin(groupOf), std::end(groupOf), -1);
        k.items.clear();
        for (const std::uint32_t i : ids) {
            const Proxy& p = s.proxies[i];
            k.items.push_back({i, p.id, p.collider});
            if (groupOf[p.layer] < 0) {
                groupOf[p.layer] = static_cast<int>(k.used++);
                if (k.layers.size() < k.used) k.layers.emplace_back();
                k.layers[k.used - 1].layer = p.layer;
            }
            k.layers[static_cast<std::size_t>(groupOf[p.layer])].ids.push_back(i);
        }
        for (std::size_t g = 0; g < k.used; ++g) build(k.layers[g].grid, k.layers[g].ids);
        k.built = true;
    };
    if (!stillAsk) {
        buildStill(s.keptStillTriggers, s.stillTriggers);
        buildStill(s.keptStillOthers, s.stillOthers);
    }
    const auto stillTriggerLayers = std::span(s.keptStillTriggers.layers.data(), s.keptStillTriggers.used);
    const auto stillOtherLayers = std::span(s.keptStillOthers.layers.data(), s.keptStillOthers.used);
    s.wideFlag.assign(n, 0);
    auto markWide = [&](const physics::TieredGrid& g) {
        for (const std::uint32_t i : g.wide()) s.wideFlag[i] = 1;
    };
    markWide(s.movingTriggerGrid);
    for (const Scratch::LoneLayer& l : lone) markWide(l.grid);
    markWide(s.movingOtherGrid);
    if (!stillAsk) {
        for (const auto& l : stillTriggerLayers) markWide(l.grid);
        for (const auto& l : stillOtherLayers) markWide(l.grid);
    }

    // Moving triggers: with each other (the lone ones with the other layers they meet), with still
    // triggers and with the rest.
    const std::uint32_t movingTriggerLayers = layersOf(s.movingTriggers), movingOtherLayers = layersOf(s.movingOthers);
    s.movingTriggerGrid.ForEachPair(consider);
    std::size_t movingTriggerCount = s.movingTriggers.size();
    for (std::size_t g = 0; g < lone.size(); ++g) {
        const std::uint32_t bit = 1u << lone[g].layer;
        movingTriggerCount += lone[g].ids.size();
        meet(lone[g].ids, lone[g].grid, bit, s.movingTriggers, s.movingTriggerGrid, movingTriggerLayers);
        for (std::size_t h = g + 1; h < lone.size(); ++h)
            if (layerMeets_[lone[g].layer] >> lone[h].layer & 1u)
                meet(lone[g].ids, lone[g].grid, bit, lone[h].ids, lone[h].grid, 1u << lone[h].layer);
    }
    // Moving triggers and moving others: the fewer ask.
    if (movingTriggerCount <= s.movingOthers.size()) {
        ask(s.movingTriggers, s.movingOtherGrid, movingOtherLayers);
        for (const Scratch::LoneLayer& l : lone) ask(l.ids, s.movingOtherGrid, movingOtherLayers);
    } else {
        ask(s.movingOthers, s.movingTriggerGrid, movingTriggerLayers);
        for (const Scratch::LoneLayer& l : lone) ask(s.movingOthers, l.grid, 1u << l.layer);
    }
    if (stillAsk) {
        // Still triggers meet every moving collider, still others only the moving triggers.
        for (const std::vector<std::uint32_t>* list : {&s.stillTriggers, &s.stillOthers}) {
            ask(*list, s.movingTriggerGrid, movingTriggerLayers);
            for (const Scratch::LoneLayer& l : lone) ask(*list, l.grid, 1u << l.layer);
        }
        ask(s.stillTriggers, s.movingOtherGrid, movingOtherLayers);
    } else {
        // Moving triggers meet still triggers and others, moving others the still triggers.
        for (const auto still : {stillTriggerLayers, stillOtherLayers})
            for (const Scratch::KeptGrid::Layer& g : still) {
                ask(s.movingTriggers, g.grid, 1u << g.layer);
                for (const Scratch::LoneLayer& l : lone) ask(l.ids, g.grid, 1u << g.layer);
            }
        for (const Scratch::KeptGrid::Layer& g : stillTriggerLayers) ask(s.movingOthers, g.grid, 1u << g.layer);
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
    // The entries are taken out (into the spare list's storage, so neither list is made afresh each step).
    std::vector<Event> events = std::move(s_->spareEvents);
    events.clear();
    events.swap(s_->events);
    for (const Event& e : events) {
        if (!live(e.a, e.idA) || !live(e.b, e.idB)) continue;
        engine_.DeliverTriggerEnter(e.a->gameObject(), *e.b);
        if (Collider* a = e.a.get(); a && e.b) engine_.DeliverTriggerEnter(e.b->gameObject(), *a);
    }
    events.clear();
    s_->spareEvents = std::move(events);
}

}  // namespace engine

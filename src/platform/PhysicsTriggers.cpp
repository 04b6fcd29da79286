// The trigger search of the physics world: which pairs with a trigger overlap after the step, which of
// them are new, and their delivery.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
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

// Whether two items' stretches across the axis overlap (a pair that may meet must).
template <typename Item>
bool Across(const Item& a, const Item& b) {
    return a.clo <= b.chi && b.clo <= a.chi;
}

// Every pair of `items` (sorted by where they start) whose stretches overlap, once.
template <typename Item, typename F>
void SweepWithin(const std::vector<Item>& items, F&& f) {
    const std::size_t n = items.size();
    for (std::size_t a = 0; a < n; ++a) {
        const float hi = items[a].hi;
        for (std::size_t b = a + 1; b < n && items[b].lo <= hi; ++b)
            if (Across(items[a], items[b])) f(items[a].index, items[b].index);
    }
}

// Every pair of one of `a` and one of `b` (each sorted by where they start) whose stretches overlap,
// once: each pair is met from the one that starts first.
template <typename Item, typename F>
void SweepAcross(const Item* a, std::size_t na, const Item* b, std::size_t nb, F&& f) {
    std::size_t i = 0, j = 0;
    while (i < na && j < nb) {
        if (a[i].lo <= b[j].lo) {
            const float hi = a[i].hi;
            for (std::size_t k = j; k < nb && b[k].lo <= hi; ++k)
                if (Across(a[i], b[k])) f(a[i].index, b[k].index);
            ++i;
        } else {
            const float hi = b[j].hi;
            for (std::size_t k = i; k < na && a[k].lo <= hi; ++k)
                if (Across(a[k], b[j])) f(a[k].index, b[j].index);
            ++j;
        }
    }
}

// The places in `items` (sorted by where they start, `reach` the furthest end up to each) that may
// meet the stretch from `lo` to `hi`: none before the first that reaches `lo`, none after the last
// that starts by `hi`.
template <typename Item>
std::pair<std::size_t, std::size_t> StretchOf(const std::vector<Item>& items, const std::vector<float>& reach, float lo,
                                              float hi) {
    const auto from = static_cast<std::size_t>(std::lower_bound(reach.begin(), reach.end(), lo) - reach.begin());
    const auto to = static_cast<std::size_t>(
        std::partition_point(items.begin(), items.end(), [hi](const Item& e) { return e.lo <= hi; }) - items.begin());
    return {from, std::max(from, to)};
}

// The set of `sets` (the first `used` in use) for the proxy's trigger flag and layer, begun when it
// has none yet; `setOf` holds each one's place, -1 for none.
template <typename Set>
Set& SetFor(int (&setOf)[2][32], std::vector<Set>& sets, std::size_t& used, const auto& p) {
    int& set = setOf[p.trigger][p.layer];
    if (set < 0) {
        set = static_cast<int>(used++);
        if (sets.size() < used) sets.emplace_back();
        sets[used - 1].layer = p.layer;
        sets[used - 1].trigger = p.trigger;
    }
    return sets[static_cast<std::size_t>(set)];
}

}  // namespace

void PhysicsWorld::FindTriggerCandidates() {
    // On the final positions. A collider that stands exactly as it stood last step (same shape, same
    // body, still a trigger or not, same layer) is still; a pair of still colliders overlaps as it did
    // then, and FindTriggers carries it over. The search looks only for pairs with a collider that
    // moved, came or changed. Colliders are sorted along the ground axis the moving ones spread along
    // (the road's, where the crowd and its shots run), one set for each layer, triggers apart from
    // the rest; each set is swept against the sets it may pair with. The still sets are kept from step
    // to step, and a moving set reads only the stretch of them it spans. Colliders whose bounds are not
    // finite on the ground are read against the rest one by one.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.triggerBoxes.resize(n);
    s.odd.resize(n);
    s.still.assign(n, 0);
    // A still collider's proxy index, by its last step's one (FindTriggers carries their pairs over).
    s.fromLast.assign(s.lastCount, -1);
    s.stillIds.clear();
    for (std::size_t g = 0; g < s.movingUsed; ++g) s.movingSets[g].ids.clear();
    s.movingUsed = 0;
    int setOf[2][32];
    std::fill(&setOf[0][0], &setOf[0][0] + 64, -1);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float x0 = kInf, z0 = kInf, x1 = -kInf, z1 = -kInf;  // the moving ones' joint bounds
    std::size_t moving = 0, odd = 0;
    // Which layers meet changed: every pair is looked at again.
    const bool anyStill = !layersChanged_;
    layersChanged_ = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (s.inPlace[i] && anyStill) {
            // Its record, bounds and oddness stand as they were at this place last step.
            s.still[i] = 1;
            s.fromLast[i] = static_cast<int>(i);
            if (!s.odd[i]) s.stillIds.push_back(i);
            odd += s.odd[i];
            continue;
        }
        const Proxy& p = s.proxies[i];
        const geometry::Aabb& b = p.shape.bounds;
        const GridBox box{b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
        s.triggerBoxes[i] = box;
        bool still = false;
        if (s.inPlace[i]) {
            // Which layers meet changed: still, but looked at again.
        } else if (!p.body) {
            // Nothing moved it after Gather: the collider itself says.
            still = anyStill && p.unchanged;
        } else {
            // A body's colliders move with its push: compared with what the last search saw of it.
            Collider& c = *p.collider;
            // The centre first: most movers differ there.
            still = anyStill && p.last >= 0 && c.searchedStep_ + 1 == stepCount_ &&
                    c.searchedShape_.center == p.shape.center && c.searchedId_ == p.id &&
                    c.searchedTrigger_ == p.trigger && c.searchedBody_ == p.body && c.searchedLayer_ == p.layer &&
                    SameShape(c.searchedShape_, p.shape);
            c.searchedStep_ = stepCount_;
            c.searchedId_ = p.id;
            c.searchedTrigger_ = p.trigger;
            c.searchedBody_ = p.body;
            c.searchedLayer_ = p.layer;
            if (!still) c.searchedShape_ = p.shape;
        }
        // Not finite (or too far out to add up): an infinite sum less itself is not zero.
        const float sum = box.x0 + box.x1 + box.z0 + box.z1;
        const bool outside = !(sum - sum == 0);
        s.odd[i] = outside;
        odd += outside;
        if (still) {
            s.still[i] = 1;
            s.fromLast[static_cast<std::size_t>(p.last)] = static_cast<int>(i);
            if (!outside) s.stillIds.push_back(i);
            continue;
        }
        ++moving;
        if (outside) continue;
        SetFor(setOf, s.movingSets, s.movingUsed, p).ids.push_back(i);
        x0 = std::min(x0, box.x0);
        z0 = std::min(z0, box.z0);
        x1 = std::max(x1, box.x1);
        z1 = std::max(z1, box.z1);
    }
    // The still sets stay good while their colliders have stood still, at the same places, every step
    // since they were built.
    Scratch::KeptStill& k = s.keptStill;
    if (k.built) {
        bool same = k.items.size() == s.stillIds.size();
        for (std::size_t m = 0; same && m < s.stillIds.size(); ++m) {
            const Scratch::KeptStill::Item& e = k.items[m];
            const Proxy& p = s.proxies[s.stillIds[m]];
            same = e.index == s.stillIds[m] && e.collider == p.collider && e.id == p.id;
        }
        k.built = same;
    }
    s.candidates.clear();
    if (moving == 0) return;
    auto consider = [&](std::uint32_t i, std::uint32_t j) {
        const Proxy& a = s.proxies[i];
        const Proxy& b = s.proxies[j];
        if (a.go != b.go && !(a.body && a.body == b.body) && (layerMeets_[a.layer] >> b.layer & 1u))
            s.candidates.push_back(IndexPair(i, j));
    };
    auto test = [&](std::uint32_t i, std::uint32_t j) {
        if (s.triggerBoxes[i].Overlaps(s.triggerBoxes[j])) consider(i, j);
    };
    auto byStart = [](const Scratch::SweepItem& a, const Scratch::SweepItem& b) { return a.lo < b.lo; };
    // Along the axis the moving ones spread along most.
    const int axis = z1 - z0 >= x1 - x0 ? 1 : 0;
    auto item = [&](std::uint32_t i, int along) {
        const GridBox& b = s.triggerBoxes[i];
        return along ? Scratch::SweepItem{b.z0, b.z1, b.x0, b.x1, i} : Scratch::SweepItem{b.x0, b.x1, b.z0, b.z1, i};
    };
    const auto movingSets = std::span(s.movingSets.data(), s.movingUsed);
    for (Scratch::MovingSet& m : movingSets) {
        m.items.clear();
        m.hi = -kInf;
        for (const std::uint32_t i : m.ids) {
            m.items.push_back(item(i, axis));
            m.hi = std::max(m.hi, m.items.back().hi);
        }
        std::sort(m.items.begin(), m.items.end(), byStart);
    }
    if (!k.built) {
        for (std::size_t g = 0; g < k.used; ++g)
            for (int along = 0; along < 2; ++along) k.sets[g].items[along].clear();
        k.used = 0;
        k.items.clear();
        std::fill(&setOf[0][0], &setOf[0][0] + 64, -1);
        for (const std::uint32_t i : s.stillIds) {
            const Proxy& p = s.proxies[i];
            k.items.push_back({i, p.id, p.collider});
            auto& set = SetFor(setOf, k.sets, k.used, p);
            for (int along = 0; along < 2; ++along) set.items[along].push_back(item(i, along));
        }
        for (std::size_t g = 0; g < k.used; ++g)
            for (int along = 0; along < 2; ++along) {
                std::vector<Scratch::SweepItem>& items = k.sets[g].items[along];
                std::sort(items.begin(), items.end(), byStart);
                std::vector<float>& reach = k.sets[g].reach[along];
                reach.resize(items.size());
                float far = -kInf;
                for (std::size_t m = 0; m < items.size(); ++m) reach[m] = far = std::max(far, items[m].hi);
            }
        k.built = true;
    }
    const auto stillSets = std::span(k.sets.data(), k.used);
    auto meets = [&](std::uint32_t a, std::uint32_t b) { return (layerMeets_[a] >> b & 1u) != 0; };
    // A moving set against a still one: only the still ones that reach its stretch and start before its
    // end are read; a set of a few moving ones far apart (a pick-up far behind the crowd, a trigger at
    // the road's end) looks up each one's own stretch instead.
    auto againstStill = [&](const Scratch::MovingSet& m, const Scratch::StillSet& still) {
        if (m.items.empty()) return;
        const std::vector<Scratch::SweepItem>& items = still.items[axis];
        const std::vector<float>& reach = still.reach[axis];
        const auto [from, to] = StretchOf(items, reach, m.items.front().lo, m.hi);
        constexpr std::size_t kLookUp = 16;  // what a look-up costs, in items swept
        if (m.items.size() * kLookUp >= to - from) {
            SweepAcross(m.items.data(), m.items.size(), items.data() + from, to - from, test);
            return;
        }
        for (const Scratch::SweepItem& a : m.items) {
            const auto [first, last] = StretchOf(items, reach, a.lo, a.hi);
            for (std::size_t e = first; e < last; ++e)
                if (Across(a, items[e])) test(a.index, items[e].index);
        }
    };
    // Moving triggers with each other (a layer that ignores itself, the shots', skips its own), with the
    // moving rest and with every still set; the moving rest with the still triggers.
    for (std::size_t g = 0; g < movingSets.size(); ++g) {
        const Scratch::MovingSet& m = movingSets[g];
        if (!m.trigger) continue;
        if (meets(m.layer, m.layer)) SweepWithin(m.items, test);
        for (std::size_t h = 0; h < movingSets.size(); ++h) {
            const Scratch::MovingSet& o = movingSets[h];
            if ((o.trigger && h <= g) || !meets(m.layer, o.layer)) continue;
            SweepAcross(m.items.data(), m.items.size(), o.items.data(), o.items.size(), test);
        }
        for (const Scratch::StillSet& still : stillSets)
            if (meets(m.layer, still.layer)) againstStill(m, still);
    }
    for (const Scratch::MovingSet& m : movingSets) {
        if (m.trigger) continue;
        for (const Scratch::StillSet& still : stillSets)
            if (still.trigger && meets(m.layer, still.layer)) againstStill(m, still);
    }
    if (odd == 0) return;
    // Odd colliders against everything they may pair with (moving ones against all, still ones against
    // the moving); a pair of two odd ones is read by the first.
    for (std::uint32_t w = 0; w < n; ++w) {
        if (!s.odd[w]) continue;
        const bool wTrigger = s.proxies[w].trigger;
        const bool wStill = s.still[w];
        const GridBox& q = s.triggerBoxes[w];
        for (std::uint32_t j = 0; j < n; ++j) {
            if (j == w || (s.odd[j] && j < w) || (wStill && s.still[j]) || (!wTrigger && !s.proxies[j].trigger))
                continue;
            if (q.Overlaps(s.triggerBoxes[j])) consider(w, j);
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

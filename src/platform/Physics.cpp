#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace engine {

using geometry::Footprint;
using geometry::WorldShape;

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

int CellOf(float v, float inv) { return static_cast<int>(std::floor(v * inv)); }

std::uint32_t CellHash(int cx, int cz) {
    std::uint32_t h = static_cast<std::uint32_t>(cx) * 0x9E3779B1u ^ static_cast<std::uint32_t>(cz) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// Of two free bodies pushed apart, the one nearer its group's middle moves by this weight against 1
// for the other: backed by the bodies inside it, it mostly holds, and a squeeze of a whole crowd
// travels out to its rim within a pass; holding it fully would jam bodies between two holders.
constexpr float kInnerShare = 0.1f;
// The most a squeezed group is spread back as a whole in one step (a 15% pull needs 1 / 0.85), and the
// share of its squeeze that is spread back so: the pushes take the rest, so a pulled crowd keeps
// closing up slowly and the gaps left by members who go fill in.
constexpr float kMaxSpread = 1.25f;
constexpr float kSpreadShare = 0.9f;

// Passes a step always allows, whatever the budget.
constexpr int kMinPasses = 8;

// A collider spanning more cells than this (a road, a wall) is tested against everything instead.
constexpr int kMaxCellsPerCollider = 64;

}  // namespace

// ---- colliders ----

void Collider::OnEnable() { gameObject().engine().GetSystem<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->world_ && !rb->IsPendingDestroy()) return rb;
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

// ---- rigid bodies ----

void Rigidbody::OnEnable() { gameObject().engine().GetSystem<PhysicsWorld>().Add(*this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(*this);
}

// ---- the world ----

struct PhysicsWorld::Proxy {
    Collider* collider = nullptr;
    GameObject* go = nullptr;
    Rigidbody* body = nullptr;
    WorldShape shape;
    Footprint foot;  // solid colliders of bodies
    std::uint32_t id = 0;
    int bodyIndex = -1;  // slot in the step's body list
    bool trigger = false;
    bool pushable = false;  // solid, on a non-kinematic body
    float reach = 0;        // how far its contact search looks beyond its bounds
};

namespace {

// A proxy as the grid sees it: its cells on the ground plane and its bounds.
struct CellItem {
    float x0, y0, z0, x1, y1, z1;
    int cx0, cz0, cx1, cz1;
    bool big;  // too large for the grid: tested against everything
};

bool Overlaps(const CellItem& a, const CellItem& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

CellItem MakeItem(const geometry::Aabb& b, float margin, float inv) {
    CellItem it{
        b.min.x - margin, b.min.y, b.min.z - margin, b.max.x + margin, b.max.y, b.max.z + margin, 0, 0, 0, 0, false};
    it.cx0 = CellOf(it.x0, inv);
    it.cz0 = CellOf(it.z0, inv);
    it.cx1 = CellOf(it.x1, inv);
    it.cz1 = CellOf(it.z1, inv);
    const long long cells =
        (static_cast<long long>(it.cx1) - it.cx0 + 1) * (static_cast<long long>(it.cz1) - it.cz0 + 1);
    it.big = cells > kMaxCellsPerCollider;
    return it;
}

// A uniform grid on the ground plane, hashed into buckets and filled by counting sort, so building it
// and finding the pairs in it take time linear in the number of items.
class CellGrid {
  public:
    void Build(const std::vector<CellItem>& items, const std::vector<std::uint32_t>& ids) {
        std::size_t entries = 0;
        for (const std::uint32_t i : ids) {
            const CellItem& it = items[i];
            if (!it.big)
                entries +=
                    static_cast<std::size_t>(it.cx1 - it.cx0 + 1) * static_cast<std::size_t>(it.cz1 - it.cz0 + 1);
        }
        std::size_t buckets = 64;
        while (buckets < entries * 2) buckets <<= 1;
        mask_ = static_cast<std::uint32_t>(buckets - 1);
        start_.assign(buckets + 1, 0);
        ForCells(items, ids, [&](int x, int z, std::uint32_t) { ++start_[Bucket(x, z) + 1]; });
        for (std::size_t k = 1; k <= buckets; ++k) start_[k] += start_[k - 1];
        entries_.resize(entries);
        fill_.assign(start_.begin(), start_.end() - 1);
        ForCells(items, ids, [&](int x, int z, std::uint32_t i) {
            entries_[fill_[Bucket(x, z)]++] = {x, z, i, items[i]};
        });
    }

    // Every pair of items that share a cell and whose bounds meet, once: in the cell holding the low
    // corner of their overlap.
    template <typename F>
    void ForEachPair(F&& f) const {
        for (std::size_t k = 0; k + 1 < start_.size(); ++k) {
            for (std::uint32_t p = start_[k]; p < start_[k + 1]; ++p) {
                const Entry& a = entries_[p];
                for (std::uint32_t q = p + 1; q < start_[k + 1]; ++q) {
                    const Entry& b = entries_[q];
                    if (a.x != b.x || a.z != b.z) continue;  // another cell in the same bucket
                    if (std::max(a.item.cx0, b.item.cx0) != a.x || std::max(a.item.cz0, b.item.cz0) != a.z ||
                        !Overlaps(a.item, b.item))
                        continue;
                    f(a.id, b.id);
                }
            }
        }
    }

    // Every item whose bounds meet `q`, once.
    template <typename F>
    void ForEachNear(const CellItem& q, F&& f) const {
        for (int x = q.cx0; x <= q.cx1; ++x)
            for (int z = q.cz0; z <= q.cz1; ++z) {
                const std::uint32_t b = Bucket(x, z);
                for (std::uint32_t p = start_[b]; p < start_[b + 1]; ++p) {
                    const Entry& e = entries_[p];
                    if (e.x != x || e.z != z) continue;
                    if (std::max(q.cx0, e.item.cx0) != x || std::max(q.cz0, e.item.cz0) != z || !Overlaps(q, e.item))
                        continue;
                    f(e.id);
                }
            }
    }

  private:
    // The item's bounds travel with each entry: the pair search then reads memory in order.
    struct Entry {
        int x, z;
        std::uint32_t id;
        CellItem item;
    };
    std::uint32_t Bucket(int x, int z) const { return CellHash(x, z) & mask_; }
    template <typename F>
    static void ForCells(const std::vector<CellItem>& items, const std::vector<std::uint32_t>& ids, F&& f) {
        for (const std::uint32_t i : ids) {
            const CellItem& it = items[i];
            if (it.big) continue;
            for (int x = it.cx0; x <= it.cx1; ++x)
                for (int z = it.cz0; z <= it.cz1; ++z) f(x, z, i);
        }
    }
    std::uint32_t mask_ = 0;
    std::vector<std::uint32_t> start_, fill_;
    std::vector<Entry> entries_;
};

std::uint64_t IndexPair(std::uint32_t i, std::uint32_t j) {
    return i < j ? (std::uint64_t{i} << 32) | j : (std::uint64_t{j} << 32) | i;
}

}  // namespace

struct PhysicsWorld::Event {
    Ref<Collider> a, b;
    std::uint32_t idA = 0, idB = 0;
};

// Working data of one step, kept between steps to save allocations.
struct PhysicsWorld::Scratch {
    std::vector<Proxy> proxies;
    std::vector<CellItem> items;
    std::vector<std::uint32_t> solids, triggers, others;  // proxy indices by kind
    CellGrid grid;
    std::vector<std::uint64_t> contacts;     // solid pairs to push apart (proxy indices)
    std::vector<std::uint64_t> candidates;   // pairs with a trigger whose bounds meet (proxy indices)
    std::vector<std::uint64_t> overlapping;  // trigger pairs that overlap (collider ids), sorted
    std::vector<std::uint64_t> fresh;
    std::vector<Event> events;

    // Bodies met this step and how far the push has moved them.
    std::vector<Rigidbody*> bodies;
    std::vector<Vector3> shift, total;
    // Groups of free bodies in touch: each body's place and squared distance from its group's middle.
    std::vector<int> parent;
    std::vector<float> bx, bz, gx, gz, gn, depth;
    std::vector<char> placed, moved;
    std::vector<float> reach, num, den;  // per body: the smallest reach of its colliders
    std::vector<Vector3> sinceSearch;    // per body: moved since the last contact search
    std::vector<geometry::Aabb> area;
    std::vector<std::uint32_t> byDepth, rank, start;
    std::vector<std::uint64_t> order;  // contacts, inside out
    struct Pair {
        std::uint32_t a, b, bodyA, bodyB;  // proxies and their bodies
        float shareA, shareB;              // how much of a push each side takes
    };
    std::vector<Pair> pairs;

    int Root(int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            auto& p = parent[static_cast<std::size_t>(i)];
            p = parent[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    }
    Footprint FootAt(const Proxy& p) const {
        Footprint f = p.foot;
        const Vector3& d = shift[static_cast<std::size_t>(p.bodyIndex)];
        f.cx += d.x;
        f.cz += d.z;
        return f;
    }
};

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
    FindContacts();
    if (!s_->contacts.empty()) {
        BuildGroups();
        Spread();
        Bake();
        // Pushes that carry bodies beyond what the contact search saw may meet new neighbours: look for
        // them and push again, within the step's budget.
        bool fresh = !NeedsNewSearch();
        long long budget = separationBudget;
        for (int round = 0; round < 4 && budget > 0; ++round) {
            if (!fresh) {
                FindContacts();
                BuildGroups();
            }
            Relax(budget);
            Bake();
            fresh = !NeedsNewSearch();
            if (fresh) break;
        }
        WriteBack();
    }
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
    s.shift.clear();
    s.total.clear();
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
                s.shift.push_back(Vector3::zero());
                s.total.push_back(Vector3::zero());
            }
            p.bodyIndex = rb.stepIndex_;
            if (!p.trigger) {
                p.pushable = !rb.isKinematic;
                p.foot = geometry::FootprintOf(p.shape);
                // Neighbours this close may be met while the push moves things about; a move beyond it
                // makes the step look for contacts again.
                if (p.pushable) p.reach = 0.5f * (p.foot.isBox ? std::min(p.foot.hu, p.foot.hv) : p.foot.r);
            }
        }
        s.proxies.push_back(p);
    }
    stats_.colliders = static_cast<int>(s.proxies.size());
}

void PhysicsWorld::FindContacts() {
    Scratch& s = *s_;
    const float inv = 1.0f / std::max(cellSize, 1e-3f);
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.items.resize(n);
    s.solids.clear();
    std::vector<std::uint32_t> big;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        if (p.trigger || !p.body) continue;
        s.items[i] = MakeItem(p.shape.bounds, p.reach, inv);
        s.solids.push_back(i);
        if (s.items[i].big) big.push_back(i);
    }
    s.contacts.clear();
    auto consider = [&](std::uint32_t i, std::uint32_t j) {
        const Proxy& a = s.proxies[i];
        const Proxy& b = s.proxies[j];
        if (!(a.pushable || b.pushable) || a.go == b.go || a.body == b.body) return;
        if (!a.foot.isBox && !b.foot.isBox) {
            // Round footprints: within reach means within the sum of radii and reaches.
            const float dx = a.foot.cx - b.foot.cx, dz = a.foot.cz - b.foot.cz;
            const float limit = a.foot.r + b.foot.r + a.reach + b.reach;
            if (dx * dx + dz * dz >= limit * limit) return;
        }
        s.contacts.push_back(IndexPair(i, j));
    };
    s.grid.Build(s.items, s.solids);
    s.grid.ForEachPair(consider);
    for (const std::uint32_t i : big)
        for (const std::uint32_t j : s.solids)
            if (j != i && !(s.items[j].big && j < i) && Overlaps(s.items[i], s.items[j])) consider(i, j);
    stats_.contactPairs = static_cast<int>(s.contacts.size());
    ++stats_.contactSearches;
    s.sinceSearch.assign(s.bodies.size(), Vector3::zero());
}

void PhysicsWorld::BuildGroups() {
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    s.parent.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) s.parent[i] = static_cast<int>(i);
    for (const std::uint64_t key : s.contacts) {
        const Proxy& a = s.proxies[key >> 32];
        const Proxy& b = s.proxies[key & 0xffffffffu];
        if (a.pushable && b.pushable) s.parent[static_cast<std::size_t>(s.Root(a.bodyIndex))] = s.Root(b.bodyIndex);
    }
    s.bx.assign(nb, 0);
    s.bz.assign(nb, 0);
    s.gx.assign(nb, 0);
    s.gz.assign(nb, 0);
    s.gn.assign(nb, 0);
    s.depth.assign(nb, 0);
    s.placed.assign(nb, 0);
    s.reach.assign(nb, 0);
    for (const std::uint32_t i : s.solids) {
        const Proxy& p = s.proxies[i];
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        s.reach[b] = s.placed[b] ? std::min(s.reach[b], p.reach) : p.reach;
        if (s.placed[b]) continue;
        s.placed[b] = 1;
        s.bx[b] = p.foot.cx;
        s.bz[b] = p.foot.cz;
        const auto r = static_cast<std::size_t>(s.Root(p.bodyIndex));
        s.gx[r] += s.bx[b];
        s.gz[r] += s.bz[b];
        s.gn[r] += 1;
    }
    for (std::size_t i = 0; i < nb; ++i) {
        const auto r = static_cast<std::size_t>(s.Root(static_cast<int>(i)));
        if (s.gn[r] <= 0) continue;
        const float dx = s.bx[i] - s.gx[r] / s.gn[r], dz = s.bz[i] - s.gz[r] / s.gn[r];
        s.depth[i] = dx * dx + dz * dz;
    }
    // Inside out: a push then travels from a group's middle to its rim within one pass. Bodies are
    // ranked by depth, then pairs counting-sorted by their inner body's rank.
    s.byDepth.resize(nb);
    s.rank.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) s.byDepth[i] = static_cast<std::uint32_t>(i);
    std::sort(s.byDepth.begin(), s.byDepth.end(), [&](std::uint32_t x, std::uint32_t y) {
        return s.depth[x] != s.depth[y] ? s.depth[x] < s.depth[y] : x < y;
    });
    for (std::size_t i = 0; i < nb; ++i) s.rank[s.byDepth[i]] = static_cast<std::uint32_t>(i);
    auto innerRank = [&](std::uint64_t key) {
        return std::min(s.rank[static_cast<std::size_t>(s.proxies[key >> 32].bodyIndex)],
                        s.rank[static_cast<std::size_t>(s.proxies[key & 0xffffffffu].bodyIndex)]);
    };
    s.start.assign(nb + 1, 0);
    for (const std::uint64_t key : s.contacts) ++s.start[innerRank(key) + 1];
    for (std::size_t i = 1; i <= nb; ++i) s.start[i] += s.start[i - 1];
    s.order.resize(s.contacts.size());
    for (const std::uint64_t key : s.contacts) s.order[s.start[innerRank(key)]++] = key;

    // What the push reads of each pair, in that order.
    s.pairs.clear();
    s.pairs.reserve(s.order.size());
    for (const std::uint64_t key : s.order) {
        Scratch::Pair c;
        c.a = static_cast<std::uint32_t>(key >> 32);
        c.b = static_cast<std::uint32_t>(key & 0xffffffffu);
        const Proxy& a = s.proxies[c.a];
        const Proxy& b = s.proxies[c.b];
        c.bodyA = static_cast<std::uint32_t>(a.bodyIndex);
        c.bodyB = static_cast<std::uint32_t>(b.bodyIndex);
        float wa = a.pushable ? 1.0f : 0.0f, wb = b.pushable ? 1.0f : 0.0f;
        if (wa > 0 && wb > 0) {
            const float da = s.depth[c.bodyA], db = s.depth[c.bodyB];
            if (std::fabs(da - db) > 1e-4f * std::max(da, db)) (da < db ? wa : wb) = kInnerShare;
        }
        c.shareA = wa / (wa + wb);
        c.shareB = wb / (wa + wb);
        s.pairs.push_back(c);
    }
}

void PhysicsWorld::Spread() {
    // A group squeezed as a whole (a crowd pulled to its centre) is first spread back as a whole: it
    // grows about its middle by the squeeze most of its bodies feel from their tightest neighbour, at
    // most kMaxSpread a step. One body pushed into a group at rest spreads nothing.
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    std::vector<float> squeeze(nb, 1.0f);
    for (const std::uint64_t key : s.contacts) {
        const Proxy& a = s.proxies[key >> 32];
        const Proxy& b = s.proxies[key & 0xffffffffu];
        float nx, nz, depth;
        if (!a.pushable || !b.pushable || !geometry::Penetration(a.foot, b.foot, nx, nz, depth)) continue;
        const float d = std::hypot(b.foot.cx - a.foot.cx, b.foot.cz - a.foot.cz);
        if (d < 1e-6f) continue;
        const float ratio = (d + depth) / d;
        auto& sa = squeeze[static_cast<std::size_t>(a.bodyIndex)];
        auto& sb = squeeze[static_cast<std::size_t>(b.bodyIndex)];
        sa = std::max(sa, ratio);
        sb = std::max(sb, ratio);
    }
    struct Member {
        int group;
        float squeeze;
        std::uint32_t body;
        bool operator<(const Member& o) const {
            return group != o.group ? group < o.group : (squeeze != o.squeeze ? squeeze < o.squeeze : body < o.body);
        }
    };
    std::vector<Member> byGroup;
    for (std::size_t i = 0; i < nb; ++i)
        if (s.placed[i] && !s.bodies[i]->isKinematic)
            byGroup.push_back({s.Root(static_cast<int>(i)), squeeze[i], static_cast<std::uint32_t>(i)});
    std::sort(byGroup.begin(), byGroup.end());
    for (std::size_t from = 0; from < byGroup.size();) {
        std::size_t to = from;
        while (to < byGroup.size() && byGroup[to].group == byGroup[from].group) ++to;
        const float grow = kSpreadShare * (std::min(byGroup[from + (to - from) / 2].squeeze, kMaxSpread) - 1.0f);
        if (grow > 1e-4f) {
            // About the group's middle as it stands now.
            float mx = 0, mz = 0;
            for (std::size_t k = from; k < to; ++k) {
                const std::uint32_t i = byGroup[k].body;
                mx += s.bx[i] + s.sinceSearch[i].x;
                mz += s.bz[i] + s.sinceSearch[i].z;
            }
            mx /= static_cast<float>(to - from);
            mz /= static_cast<float>(to - from);
            for (std::size_t k = from; k < to; ++k) {
                const std::uint32_t i = byGroup[k].body;
                s.shift[i] +=
                    Vector3{(s.bx[i] + s.sinceSearch[i].x - mx) * grow, 0, (s.bz[i] + s.sinceSearch[i].z - mz) * grow};
            }
        }
        from = to;
    }
}

void PhysicsWorld::Relax(long long& budget) {
    // Each pass pushes every overlapping pair fully apart, inside out. Kinematic bodies hold their
    // place; two free bodies share the move by kInnerShare. Passes stop once the deepest overlap met
    // is within the tolerance.
    Scratch& s = *s_;
    // At least a few passes, however many pairs there are.
    const auto size = static_cast<long long>(s.pairs.size());
    const long long passes = std::max<long long>(kMinPasses, size > 0 ? budget / size : 0);
    int pass = 0;
    float last = 0;  // the deepest overlap the last pass met
    while (pass < passes) {
        ++pass;
        float deepest = 0;
        for (const Scratch::Pair& c : s.pairs) {
            const Footprint& fa = s.proxies[c.a].foot;
            const Footprint& fb = s.proxies[c.b].foot;
            Vector3& sa = s.shift[c.bodyA];
            Vector3& sb = s.shift[c.bodyB];
            float nx, nz, depth;
            if (!fa.isBox && !fb.isBox) {
                // Two round footprints, the common case, worked out here.
                const float dx = fb.cx + sb.x - fa.cx - sa.x, dz = fb.cz + sb.z - fa.cz - sa.z;
                const float rs = fa.r + fb.r;
                const float d2 = dx * dx + dz * dz;
                if (d2 >= rs * rs) continue;
                const float d = std::sqrt(d2);
                depth = rs - d;
                nx = d > 1e-7f ? dx / d : 0;
                nz = d > 1e-7f ? dz / d : 0;
            } else if (!geometry::Penetration(s.FootAt(s.proxies[c.a]), s.FootAt(s.proxies[c.b]), nx, nz, depth)) {
                continue;
            }
            if (nx == 0 && nz == 0) {
                // Two bodies on the very same spot: split them along a direction fixed by their ids.
                const auto& a = s.proxies[c.a];
                const auto& b = s.proxies[c.b];
                const float angle =
                    static_cast<float>((PairKey(a.id, b.id) * 2654435761u) % 3600u) * 0.1f * Mathf::Deg2Rad;
                nx = std::cos(angle);
                nz = std::sin(angle);
            }
            deepest = std::max(deepest, depth);
            sa -= Vector3{nx, 0, nz} * (depth * c.shareA);
            sb += Vector3{nx, 0, nz} * (depth * c.shareB);
        }
        last = deepest;
        if (deepest <= separationTolerance) break;
    }
    budget -= static_cast<long long>(pass) * size;
    stats_.separationPasses += pass;
    stats_.residualOverlap = last;
}

bool PhysicsWorld::NeedsNewSearch() {
    // The last contact search saw each body's neighbours within its reach. Since then each group has
    // been pushed about; what it does as a whole by growing about its middle only parts its own bodies,
    // so only a move left over beyond that growth, or another body the group now comes near, can make
    // a contact the search did not see.
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    auto member = [&](std::size_t i) { return s.placed[i] && !s.bodies[i]->isKinematic; };
    s.num.assign(nb, 0);
    s.den.assign(nb, 0);
    s.moved.assign(nb, 0);
    for (std::size_t i = 0; i < nb; ++i) {
        if (!member(i)) continue;
        const auto r = static_cast<std::size_t>(s.Root(static_cast<int>(i)));
        const float ox = s.bx[i] - s.gx[r] / s.gn[r], oz = s.bz[i] - s.gz[r] / s.gn[r];
        const Vector3 m = s.sinceSearch[i];
        s.num[r] += m.x * ox + m.z * oz;
        s.den[r] += ox * ox + oz * oz;
        if (m != Vector3::zero()) s.moved[r] = 1;
    }
    for (std::size_t i = 0; i < nb; ++i) {
        if (!member(i)) continue;
        const auto r = static_cast<std::size_t>(s.Root(static_cast<int>(i)));
        if (!s.moved[r]) continue;
        const float grow = s.den[r] > 1e-12f ? std::max(0.0f, s.num[r] / s.den[r]) : 0.0f;
        const float ex = s.sinceSearch[i].x - grow * (s.bx[i] - s.gx[r] / s.gn[r]);
        const float ez = s.sinceSearch[i].z - grow * (s.bz[i] - s.gz[r] / s.gn[r]);
        if (ex * ex + ez * ez > s.reach[i] * s.reach[i]) return true;
    }
    // The ground each moved group now covers, against the bodies outside it.
    s.area.assign(nb, geometry::Aabb{Vector3{1e30f, 1e30f, 1e30f}, Vector3{-1e30f, -1e30f, -1e30f}});
    for (const std::uint32_t j : s.solids) {
        const Proxy& p = s.proxies[j];
        if (!p.pushable) continue;
        const auto r = static_cast<std::size_t>(s.Root(p.bodyIndex));
        if (!s.moved[r]) continue;
        geometry::Aabb& a = s.area[r];
        const geometry::Aabb& b = p.shape.bounds;
        a.min = {std::min(a.min.x, b.min.x - p.reach), std::min(a.min.y, b.min.y),
                 std::min(a.min.z, b.min.z - p.reach)};
        a.max = {std::max(a.max.x, b.max.x + p.reach), std::max(a.max.y, b.max.y),
                 std::max(a.max.z, b.max.z + p.reach)};
    }
    const float inv = 1.0f / std::max(cellSize, 1e-3f);
    for (std::size_t r = 0; r < nb; ++r) {
        if (!s.moved[r]) continue;
        const CellItem q = MakeItem(s.area[r], 0, inv);
        bool foreign = false;
        auto check = [&](std::uint32_t j) {
            const Proxy& p = s.proxies[j];
            if (!p.pushable || static_cast<std::size_t>(s.Root(p.bodyIndex)) != r) foreign = true;
        };
        s.grid.ForEachNear(q, check);
        for (const std::uint32_t j : s.solids)
            if (s.items[j].big && Overlaps(q, s.items[j])) check(j);
        if (foreign) return true;
    }
    return false;
}

void PhysicsWorld::Bake() {
    Scratch& s = *s_;
    for (Proxy& p : s.proxies) {
        if (p.bodyIndex < 0) continue;
        const Vector3 d = s.shift[static_cast<std::size_t>(p.bodyIndex)];
        if (d == Vector3::zero()) continue;
        p.shape.Translate(d);
        p.foot.cx += d.x;
        p.foot.cz += d.z;
    }
    for (std::size_t i = 0; i < s.shift.size(); ++i) {
        s.total[i] += s.shift[i];
        s.sinceSearch[i] += s.shift[i];
        s.shift[i] = Vector3::zero();
    }
}

void PhysicsWorld::WriteBack() {
    Scratch& s = *s_;
    for (std::size_t i = 0; i < s.bodies.size(); ++i) {
        const Vector3 d = s.total[i];
        if (d == Vector3::zero()) continue;
        Transform& t = s.bodies[i]->transform();
        t.SetPosition(t.position() + d);
    }
}

void PhysicsWorld::FindTriggerCandidates() {
    // On the final positions: triggers go into the grid, everything else asks it.
    Scratch& s = *s_;
    const float inv = 1.0f / std::max(cellSize, 1e-3f);
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.items.resize(n);
    s.triggers.clear();
    s.others.clear();
    std::vector<std::uint32_t> bigTriggers;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        s.items[i] = MakeItem(p.shape.bounds, 0, inv);
        (p.trigger ? s.triggers : s.others).push_back(i);
        if (p.trigger && s.items[i].big) bigTriggers.push_back(i);
    }
    s.candidates.clear();
    auto consider = [&](std::uint32_t i, std::uint32_t j) {
        const Proxy& a = s.proxies[i];
        const Proxy& b = s.proxies[j];
        if (a.go != b.go && !(a.body && a.body == b.body)) s.candidates.push_back(IndexPair(i, j));
    };
    s.grid.Build(s.items, s.triggers);
    s.grid.ForEachPair(consider);
    for (const std::uint32_t i : s.others) {
        const CellItem& q = s.items[i];
        if (q.big) {
            for (const std::uint32_t t : s.triggers)
                if (!s.items[t].big && Overlaps(q, s.items[t])) consider(i, t);
        } else {
            s.grid.ForEachNear(q, [&](std::uint32_t t) { consider(i, t); });
        }
    }
    // A big trigger meets everything; two big triggers meet once.
    for (const std::uint32_t t : bigTriggers)
        for (std::uint32_t j = 0; j < n; ++j)
            if (j != t && !(s.proxies[j].trigger && s.items[j].big && j < t) && Overlaps(s.items[t], s.items[j]))
                consider(t, j);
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

// ---- queries ----

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers) const {
    const Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    bool found = false;
    RaycastHit best;
    best.distance = maxDistance;
    std::uint32_t bestId = 0;
    for (Collider* c : colliders_) {
        const GameObject& go = c->gameObject();
        if (go.IsPendingDestroy() || c->IsPendingDestroy() || go.sceneHandle() == kHiddenScene) continue;
        if (triggers == QueryTriggers::Ignore && c->isTrigger) continue;
        if (((1u << (static_cast<unsigned>(go.layer) & 31u)) & static_cast<unsigned>(layerMask)) == 0) continue;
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
    if (found) hit = best;
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 position, float radius, int layerMask,
                                                   QueryTriggers triggers) const {
    std::vector<Collider*> out;
    const WorldShape probe = WorldShape::Sphere(position, radius);
    for (Collider* c : colliders_) {
        const GameObject& go = c->gameObject();
        if (go.IsPendingDestroy() || c->IsPendingDestroy() || go.sceneHandle() == kHiddenScene) continue;
        if (triggers == QueryTriggers::Ignore && c->isTrigger) continue;
        if (((1u << (static_cast<unsigned>(go.layer) & 31u)) & static_cast<unsigned>(layerMask)) == 0) continue;
        if (geometry::Overlap(probe, c->Shape())) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return x->id_ < y->id_; });
    return out;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    return Engine::Current().GetSystem<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance, layerMask,
                                                               triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, QueryTriggers triggers) {
    return Engine::Current().GetSystem<PhysicsWorld>().OverlapSphere(position, radius, layerMask, triggers);
}

}  // namespace engine

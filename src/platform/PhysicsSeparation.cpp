// Pushing solid bodies apart on the ground plane: the spread of squeezed groups, the contact search,
// the inside-out order and the relaxation passes, and writing the result back.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/PhysicsStep.h"

namespace engine {

using geometry::Footprint;
using physics::IndexPair;

namespace {

// Of two free bodies pushed apart, the one nearer its group's middle moves by this weight against 1
// for the other: backed by the bodies inside it, it mostly holds, and a squeeze of a whole crowd
// travels out to its rim within a pass; holding it fully would jam bodies between two holders.
constexpr float kInnerShare = 0.1f;
// The share of what a squeeze took from a touching body that the spread gives back: the pushes take
// the rest, so a pulled crowd keeps closing up slowly and the gaps left by members who go fill in.
constexpr float kSpreadShare = 0.95f;
// A pair this close after the push counts as touching (the push leaves pairs just touching).
constexpr float kTouchGap = 0.02f;
// A neighbour holds a body when it touches it within this cosine of the way to the group's middle; one
// touching it elsewhere on its inner side leaves it room to lean in by half its size. A body touched
// only from outside (a chain closing in) moves freely.
constexpr float kHeldCos = 0.5f;
// Even a held body keeps this share of that room each step: a pack that formed loose (members caught
// in arches as they arrived) still settles into a disc within seconds, and the pushes take back what
// a packed one gains.
constexpr float kHeldRoom = 0.5f;
constexpr std::uint8_t kLoose = 0, kLeaning = 1, kHeld = 2;
// Pairs are ordered inside out by rings of this width about their group's middle.
constexpr float kRingWidth = 0.25f;
constexpr std::uint32_t kMaxRings = 1u << 16;

// How far beyond its reach a collider's kept contacts look: it may move this far before they are
// searched again.
constexpr float kContactSkin = 0.2f;

// Passes a step always allows, whatever the budget.
constexpr int kMinPasses = 8;

}  // namespace

void PhysicsWorld::Spread() {
    // The last step left each group at rest. Since then code has moved its bodies (the crowd's pull);
    // a touching body moved toward its group's middle, beyond what the group did as a whole, was
    // squeezed into its neighbours: most of that move is given back along its way out from the middle.
    // A body with room moves freely, and the spread never takes a body past where it was.
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    const std::size_t ng = lastBodies_;
    s.lx.assign(ng, 0);
    s.lz.assign(ng, 0);
    s.dx.assign(ng, 0);
    s.dz.assign(ng, 0);
    s.ln.assign(ng, 0);
    s.gx.assign(ng, 0);
    s.gz.assign(ng, 0);
    auto spreads = [&](std::size_t i) {
        const Rigidbody& b = *s.bodies[i];
        return s.free[i] && b.settledStep_ + 1 == stepCount_ && b.settledTouch_ != kLoose && b.settledGroup_ >= 0 &&
               static_cast<std::size_t>(b.settledGroup_) < ng;
    };
    // What the spread reads of each body, read once: its group (-1: it does not spread), where it was
    // settled and where it is now.
    s.spreading.resize(nb);
    bool any = false;
    for (std::size_t i = 0; i < nb; ++i) {
        Scratch::Spreading& e = s.spreading[i];
        e.group = -1;
        if (!spreads(i)) continue;
        const Rigidbody& b = *s.bodies[i];
        const auto g = static_cast<std::size_t>(b.settledGroup_);
        const Vector3 now = b.transform().position();
        e = {b.settledGroup_, b.settled_.x, b.settled_.z, now.x, now.z, b.settledTouch_ == kHeld};
        s.lx[g] += b.settled_.x;
        s.lz[g] += b.settled_.z;
        s.dx[g] += now.x - b.settled_.x;
        s.dz[g] += now.z - b.settled_.z;
        s.gx[g] += s.px[i];
        s.gz[g] += s.pz[i];
        s.ln[g] += 1;
        any = true;
    }
    if (!any) return;
    for (std::size_t i = 0; i < nb; ++i) {
        const Scratch::Spreading& e = s.spreading[i];
        if (e.group < 0) continue;
        const auto g = static_cast<std::size_t>(e.group);
        const float n = s.ln[g];
        if (n < 2) continue;
        // Its way out from the group's middle as it stood, and its own move beyond the group's.
        float ox = e.sx - s.lx[g] / n, oz = e.sz - s.lz[g] / n;
        const float len = std::sqrt(ox * ox + oz * oz);
        if (len < 1e-6f) continue;
        ox /= len;
        oz /= len;
        const float mx = e.nx - e.sx - s.dx[g] / n, mz = e.nz - e.sz - s.dz[g] / n;
        const float room = (e.held ? kHeldRoom : 1.0f) * s.reach[i] / reachScale_;
        const float inward = -(mx * ox + mz * oz) - room;
        if (inward <= 0) continue;
        // Back out along its way from the middle as it stands now.
        float wx = s.px[i] - s.gx[g] / n, wz = s.pz[i] - s.gz[g] / n;
        const float w = std::sqrt(wx * wx + wz * wz);
        if (w > 1e-6f) {
            wx /= w;
            wz /= w;
        } else {
            wx = ox;
            wz = oz;
        }
        s.px[i] += wx * inward * kSpreadShare;
        s.pz[i] += wz * inward * kSpreadShare;
    }
}

void PhysicsWorld::PackSolid(std::uint32_t i) {
    Scratch& s = *s_;
    const Proxy& p = s.proxies[i];
    const auto b = static_cast<std::size_t>(p.bodyIndex);
    s.solids[i] = {p.foot.cx + s.px[b] - s.qx[b],
                   p.foot.cz + s.pz[b] - s.qz[b],
                   p.foot.r + p.reach,
                   p.foot.cx - s.qx[b],
                   p.foot.cz - s.qz[b],
                   p.foot.r,
                   static_cast<std::uint32_t>(b),
                   p.go,
                   p.pushable,
                   p.foot.isBox};
}

void PhysicsWorld::FindContacts() {
    // Solid colliders of bodies within reach of each other, where the push has put them so far.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.boxes.resize(n);
    s.small.clear();
    s.big.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        if (p.trigger || !p.body) continue;
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        geometry::Aabb bounds = p.shape.bounds;
        const Vector3 d{s.px[b] - s.qx[b], 0, s.pz[b] - s.qz[b]};
        bounds.min += d;
        bounds.max += d;
        s.boxes[i] = physics::MakeBox(bounds, p.reach);
        (s.boxes[i].width() > cellSize ? s.big : s.small).push_back(i);
    }
    // What the pair test reads, packed: the footprint where the push has put it, radius and reach.
    s.solids.resize(n);
    for (const std::uint32_t i : s.small) PackSolid(i);
    for (const std::uint32_t i : s.big) PackSolid(i);
    if (!KeptContactsHold()) KeepContacts();
    // Without branches: about a third of the kept pairs are within reach, in no pattern.
    s.contacts.resize(s.kept.size());
    std::size_t count = 0;
    for (const std::uint64_t key : s.kept) {
        const auto i = static_cast<std::uint32_t>(key >> 32), j = static_cast<std::uint32_t>(key & 0xffffffffu);
        const Scratch::Solid& a = s.solids[i];
        const Scratch::Solid& b = s.solids[j];
        // Round footprints: within reach means within the sum of radii and reaches.
        const float dx = a.x - b.x, dz = a.z - b.z;
        const float limit = a.r + b.r;
        const bool near = (a.isBox | b.isBox) | (dx * dx + dz * dz < limit * limit);
        s.contacts[count] = key;
        count += static_cast<std::size_t>(near & s.boxes[i].OverlapsFlat(s.boxes[j]));
    }
    s.contacts.resize(count);
    stats_.contactPairs = static_cast<int>(s.contacts.size());
    ++stats_.contactSearches;
    s.sx = s.px;
    s.sz = s.pz;
}

bool PhysicsWorld::KeptContactsHold() const {
    const Scratch& s = *s_;
    // Which layers meet changed since the last step's trigger search (which comes after the push).
    if (!s.keptValid || layersChanged_ || s.keptProxies.size() != s.proxies.size()) return false;
    for (std::size_t i = 0; i < s.proxies.size(); ++i) {
        const Proxy& p = s.proxies[i];
        const Scratch::KeptProxy& k = s.keptProxies[i];
        if (k.collider != p.collider || k.id != p.id || k.body != p.body || k.bodyIndex != p.bodyIndex ||
            k.layer != p.layer || k.trigger != p.trigger || k.pushable != p.pushable)
            return false;
        if (p.trigger || !p.body) continue;
        const physics::GridBox& b = s.boxes[i];
        const physics::GridBox& w = s.keptBoxes[i];
        // Also false for bounds that are not finite.
        if (!(b.x0 >= w.x0 && b.y0 >= w.y0 && b.z0 >= w.z0 && b.x1 <= w.x1 && b.y1 <= w.y1 && b.z1 <= w.z1))
            return false;
    }
    return true;
}

void PhysicsWorld::KeepContacts() {
    // Every pair of solid colliders that may push each other and whose widened bounds meet.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.keptProxies.resize(n);
    s.keptBoxes.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        s.keptProxies[i] = {p.collider, p.body, p.id, p.layer, p.bodyIndex, p.trigger, p.pushable};
    }
    auto widen = [&](std::uint32_t i) {
        physics::GridBox b = s.boxes[i];
        b.x0 -= kContactSkin;
        b.y0 -= kContactSkin;
        b.z0 -= kContactSkin;
        b.x1 += kContactSkin;
        b.y1 += kContactSkin;
        b.z1 += kContactSkin;
        s.keptBoxes[i] = b;
    };
    float cell = 0;
    for (const std::uint32_t i : s.small) {
        widen(i);
        cell = std::max(cell, s.keptBoxes[i].width());
    }
    for (const std::uint32_t i : s.big) widen(i);
    s.kept.clear();
    auto keep = [&](std::uint32_t i, std::uint32_t j) {
        const Scratch::Solid& a = s.solids[i];
        const Scratch::Solid& b = s.solids[j];
        if (!(a.pushable || b.pushable) || a.go == b.go || a.body == b.body) return;
        if (layersFiltered_ && !(layerMeets_[s.proxies[i].layer] >> s.proxies[j].layer & 1u)) return;
        s.kept.push_back(IndexPair(i, j));
    };
    s.grid.Build(s.keptBoxes, s.small, cell);
    s.grid.ForEachPair(keep);
    for (std::size_t k = 0; k < s.big.size(); ++k) {
        const std::uint32_t i = s.big[k];
        s.grid.ForEachNear(s.keptBoxes[i], [&](std::uint32_t j) { keep(i, j); });
        for (std::size_t m = k + 1; m < s.big.size(); ++m)
            if (s.keptBoxes[i].Overlaps(s.keptBoxes[s.big[m]])) keep(i, s.big[m]);
    }
    s.keptValid = true;
    ++stats_.contactRebuilds;
}

void PhysicsWorld::Order() {
    // Groups of free bodies within reach of each other, each body's depth from its group's middle, and
    // the pairs inside out: a push then travels from a group's middle to its rim within one pass.
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    const std::size_t nc = s.contacts.size();
    s.parent.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) s.parent[i] = static_cast<int>(i);
    // Each pair's solids read once: what grouping, ordering and pushing need of them.
    s.links.resize(nc);
    for (std::size_t k = 0; k < nc; ++k) {
        const std::uint64_t key = s.contacts[k];
        const auto ia = static_cast<std::uint32_t>(key >> 32), ib = static_cast<std::uint32_t>(key & 0xffffffffu);
        const Scratch::Solid& a = s.solids[ia];
        const Scratch::Solid& b = s.solids[ib];
        // The footprints' offsets from their bodies' points, as the step found them.
        s.links[k] = {a.body,
                      b.body,
                      ia,
                      ib,
                      b.ox - a.ox,
                      b.oz - a.oz,
                      a.footR + b.footR,
                      0,
                      a.pushable,
                      b.pushable,
                      !a.isBox && !b.isBox};
        if (a.pushable && b.pushable) {
            // The lower root stays: trees stay shallow, and a pair within a group already costs two reads.
            const int ra = s.Root(static_cast<int>(a.body)), rb = s.Root(static_cast<int>(b.body));
            if (ra != rb) s.parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
        }
    }
    s.root.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) s.root[i] = s.Root(static_cast<int>(i));
    s.gx.assign(nb, 0);
    s.gz.assign(nb, 0);
    s.gn.assign(nb, 0);
    for (std::size_t i = 0; i < nb; ++i) {
        if (!s.placed[i] || !s.free[i]) continue;
        const auto r = static_cast<std::size_t>(s.root[i]);
        s.gx[r] += s.px[i];
        s.gz[r] += s.pz[i];
        s.gn[r] += 1;
    }
    s.depth.assign(nb, 0);
    s.rank.assign(nb, 0);
    std::uint32_t rings = 1;
    for (std::size_t i = 0; i < nb; ++i) {
        if (!s.placed[i] || !s.free[i]) continue;
        const auto r = static_cast<std::size_t>(s.root[i]);
        const float dx = s.px[i] - s.gx[r] / s.gn[r], dz = s.pz[i] - s.gz[r] / s.gn[r];
        s.depth[i] = dx * dx + dz * dz;
        s.rank[i] = std::min(kMaxRings - 1, static_cast<std::uint32_t>(std::sqrt(s.depth[i]) / kRingWidth));
        rings = std::max(rings, s.rank[i] + 1);
    }
    // A pair's place: the ring of its inner free body; counting sort keeps the search's order within.
    s.start.assign(rings + 1, 0);
    for (Scratch::Link& l : s.links) {
        const std::uint32_t ra = s.rank[l.a], rb = s.rank[l.b];
        l.ring = !l.pushA ? rb : !l.pushB ? ra : std::min(ra, rb);
        ++s.start[l.ring + 1];
    }
    for (std::size_t i = 1; i <= rings; ++i) s.start[i] += s.start[i - 1];
    s.order.resize(nc);
    for (std::uint32_t k = 0; k < nc; ++k) s.order[s.start[s.links[k].ring]++] = k;

    // What the push reads of each pair, in that order.
    s.rounds.clear();
    s.boxPairs.clear();
    for (const std::uint32_t k : s.order) {
        const Scratch::Link& l = s.links[k];
        float wa = l.pushA ? 1.0f : 0.0f, wb = l.pushB ? 1.0f : 0.0f;
        if (wa > 0 && wb > 0) {
            const float da = s.depth[l.a], db = s.depth[l.b];
            if (std::fabs(da - db) > 1e-4f * std::max(da, db)) (da < db ? wa : wb) = kInnerShare;
        }
        const float shareA = wa / (wa + wb);
        if (l.round)
            s.rounds.push_back({l.a, l.b, l.ox, l.oz, l.rs, shareA});
        else
            s.boxPairs.push_back({l.pa, l.pb, shareA});
    }
}

void PhysicsWorld::Relax(long long& budget) {
    // Each pass pushes every overlapping pair fully apart, inside out. Kinematic bodies hold their
    // place; two free bodies share the move by kInnerShare. Passes stop once the deepest overlap met
    // is within the tolerance.
    Scratch& s = *s_;
    const auto size = static_cast<long long>(s.rounds.size() + s.boxPairs.size());
    const long long passes = std::max<long long>(kMinPasses, size > 0 ? budget / size : 0);
    // The points side by side while the passes run: a pair reads each of its bodies from one place.
    const std::size_t nb = s.bodies.size();
    s.points.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) s.points[i] = {s.px[i], s.pz[i]};
    Scratch::Point* at = s.points.data();
    auto footAt = [&](std::uint32_t proxy) {
        const Proxy& p = s.proxies[proxy];
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        Footprint f = p.foot;
        f.cx += at[b].x - s.qx[b];
        f.cz += at[b].z - s.qz[b];
        return f;
    };
    auto beyondReach = [&] {
        for (std::size_t i = 0; i < nb; ++i) {
            if (!s.free[i]) continue;
            const float dx = at[i].x - s.sx[i], dz = at[i].z - s.sz[i];
            if (dx * dx + dz * dz > s.reach[i] * s.reach[i]) return true;
        }
        return false;
    };
    // Two bodies on the very same spot split along a direction fixed by who they are.
    auto split = [](std::uint32_t a, std::uint32_t b, float& nx, float& nz) {
        const float angle = static_cast<float>((IndexPair(a, b) * 2654435761u) % 3600u) * 0.1f * Mathf::Deg2Rad;
        nx = std::cos(angle);
        nz = std::sin(angle);
    };
    int pass = 0;
    float last = 0;
    while (pass < passes) {
        ++pass;
        float deepest = 0;
        for (const Scratch::RoundPair& c : s.rounds) {
            Scratch::Point& pa = at[c.a];
            Scratch::Point& pb = at[c.b];
            const float dx = pb.x - pa.x + c.ox, dz = pb.z - pa.z + c.oz;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= c.rs * c.rs) continue;
            const float d = std::sqrt(d2);
            const float depth = c.rs - d;
            float nx, nz;
            if (d > 1e-7f) {
                nx = dx / d;
                nz = dz / d;
            } else {
                split(c.a, c.b, nx, nz);
            }
            deepest = std::max(deepest, depth);
            const float ma = depth * c.shareA, mb = depth - ma;
            pa.x -= nx * ma;
            pa.z -= nz * ma;
            pb.x += nx * mb;
            pb.z += nz * mb;
        }
        for (const Scratch::BoxPair& c : s.boxPairs) {
            float nx, nz, depth;
            if (!geometry::Penetration(footAt(c.pa), footAt(c.pb), nx, nz, depth)) continue;
            if (nx == 0 && nz == 0) split(c.pa, c.pb, nx, nz);
            deepest = std::max(deepest, depth);
            const auto ba = static_cast<std::size_t>(s.proxies[c.pa].bodyIndex);
            const auto bb = static_cast<std::size_t>(s.proxies[c.pb].bodyIndex);
            const float ma = depth * c.shareA, mb = depth - ma;
            at[ba].x -= nx * ma;
            at[ba].z -= nz * ma;
            at[bb].x += nx * mb;
            at[bb].z += nz * mb;
        }
        last = deepest;
        if (deepest <= separationTolerance) break;
        // Bodies pushed beyond what the search saw may be pushing through neighbours it did not list.
        if (pass % 2 == 0 && beyondReach()) break;
    }
    for (std::size_t i = 0; i < nb; ++i) {
        s.px[i] = at[i].x;
        s.pz[i] = at[i].z;
    }
    budget -= static_cast<long long>(pass) * size;
    stats_.separationPasses += pass;
    stats_.residualOverlap = last;
}

bool PhysicsWorld::MovedBeyondReach() const {
    // The last contact search saw each body's neighbours within its reach.
    const Scratch& s = *s_;
    for (std::size_t i = 0; i < s.bodies.size(); ++i) {
        if (!s.free[i]) continue;
        const float dx = s.px[i] - s.sx[i], dz = s.pz[i] - s.sz[i];
        if (dx * dx + dz * dz > s.reach[i] * s.reach[i]) return true;
    }
    return false;
}

void PhysicsWorld::Settle() {
    // Which free bodies touch at rest and in which group (the next step's spread reads them), the
    // moves written back to the transforms, and the shapes moved along for the trigger search.
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    s.touch.assign(nb, 0);
    if (!s.contacts.empty()) {
        // A body is held by a neighbour that touches it on its side toward the middle; one touched only
        // from outside (a chain closing in) still has room.
        // Each free body's way to its group's middle, worked out once for all its pairs.
        s.toMiddle.resize(nb);
        for (std::size_t i = 0; i < nb; ++i) {
            if (!s.free[i]) continue;
            const auto r = static_cast<std::size_t>(s.root[i]);
            const float mx = s.gx[r] / s.gn[r] - s.px[i], mz = s.gz[r] / s.gn[r] - s.pz[i];
            s.toMiddle[i] = {mx, mz, kHeldCos * std::sqrt(mx * mx + mz * mz)};
        }
        auto heldBy = [&](std::uint32_t i, float nx, float nz) -> std::uint8_t {
            const Scratch::Middle& m = s.toMiddle[i];
            const float along = nx * m.x + nz * m.z;
            return along > m.held ? kHeld : (along > 0 ? kLeaning : kLoose);
        };
        for (const Scratch::RoundPair& c : s.rounds) {
            if (!s.free[c.a] || !s.free[c.b]) continue;
            const float dx = s.px[c.b] - s.px[c.a] + c.ox, dz = s.pz[c.b] - s.pz[c.a] + c.oz;
            const float limit = c.rs + kTouchGap;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= limit * limit || d2 < 1e-12f) continue;
            const float d = std::sqrt(d2);
            s.touch[c.a] = std::max(s.touch[c.a], heldBy(c.a, dx / d, dz / d));
            s.touch[c.b] = std::max(s.touch[c.b], heldBy(c.b, -dx / d, -dz / d));
        }
        for (const Scratch::BoxPair& c : s.boxPairs) {
            const auto ba = static_cast<std::size_t>(s.proxies[c.pa].bodyIndex);
            const auto bb = static_cast<std::size_t>(s.proxies[c.pb].bodyIndex);
            if (s.free[ba] && s.free[bb]) s.touch[ba] = s.touch[bb] = 1;
        }
    }
    const bool grouped = !s.contacts.empty();
    for (std::size_t i = 0; i < nb; ++i) {
        Rigidbody& b = *s.bodies[i];
        Transform& t = b.transform();
        const float dx = s.px[i] - s.qx[i], dz = s.pz[i] - s.qz[i];
        if (dx != 0 || dz != 0) t.SetPosition(t.position() + Vector3{dx, 0, dz});
        b.settled_ = t.position();
        b.settledStep_ = stepCount_;
        b.settledTouch_ = s.touch[i];
        b.settledGroup_ = grouped && s.free[i] ? s.root[i] : -1;
    }
    lastBodies_ = nb;
    for (Proxy& p : s.proxies) {
        if (p.bodyIndex < 0) continue;
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        const Vector3 d{s.px[b] - s.qx[b], 0, s.pz[b] - s.qz[b]};
        if (d == Vector3::zero()) continue;
        p.shape.Translate(d);
        p.foot.cx += d.x;
        p.foot.cz += d.z;
    }
}

}  // namespace engine

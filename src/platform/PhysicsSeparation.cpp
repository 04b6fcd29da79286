// Pushing solid bodies apart on the ground plane: the spread of squeezed groups, the contact search,
// the inside-out order and the relaxation passes, and writing the result back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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

// How far the solids may move about within a crowd running as a whole before the search looks again
// for pairs within reach, when none was.
constexpr float kApartRoom = 0.05f;
// How far the crowd may run as a whole before that is looked at again.
constexpr float kApartFar = 1000.0f;

// How far beyond its reach a collider's kept contacts look: it may move this far before they are
// searched again.
constexpr float kContactSkin = 0.2f;

// After pushes cut short within this many passes by bodies carried beyond what the search saw (a pile
// spreading), the next ordering leaves its round pairs one at a time: the pushes until the next search
// are few.
constexpr int kDealtPasses = 4;

// Passes a step always allows, whatever the budget.
constexpr int kMinPasses = 8;

// Four round pairs with no body in common, pushed side by side: the same arithmetic as one pair at a
// time, lane by lane, and `deepest` raised to the deepest overlap met. False, and nothing done, when
// the two bodies of an overlapping pair stand on one spot (or without the vector unit): the caller
// then pushes the four one at a time.
template <typename Pair, typename Point>
bool PushFour(const Pair* c, Point* at, float& deepest) {
#if defined(__SSE2__)
    // The points, two floats each, and each pair's offset, radii and share, turned into one row each.
    const auto point = [&](std::uint32_t i) { return reinterpret_cast<const __m64*>(&at[i].x); };
    const __m128 zero = _mm_setzero_ps();
    const __m128 a01 = _mm_loadh_pi(_mm_loadl_pi(zero, point(c[0].a)), point(c[1].a));
    const __m128 a23 = _mm_loadh_pi(_mm_loadl_pi(zero, point(c[2].a)), point(c[3].a));
    const __m128 b01 = _mm_loadh_pi(_mm_loadl_pi(zero, point(c[0].b)), point(c[1].b));
    const __m128 b23 = _mm_loadh_pi(_mm_loadl_pi(zero, point(c[2].b)), point(c[3].b));
    const __m128 pax = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 paz = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 pbx = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 pbz = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
    __m128 ox = _mm_loadu_ps(&c[0].ox), oz = _mm_loadu_ps(&c[1].ox), r = _mm_loadu_ps(&c[2].ox),
           share = _mm_loadu_ps(&c[3].ox);
    _MM_TRANSPOSE4_PS(ox, oz, r, share);
    const __m128 dx = _mm_add_ps(_mm_sub_ps(pbx, pax), ox);
    const __m128 dz = _mm_add_ps(_mm_sub_ps(pbz, paz), oz);
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
    const __m128 over = _mm_cmplt_ps(d2, _mm_mul_ps(r, r));
    if (_mm_movemask_ps(over) == 0) return true;
    const __m128 d = _mm_sqrt_ps(d2);
    if (_mm_movemask_ps(_mm_and_ps(over, _mm_cmple_ps(d, _mm_set1_ps(1e-7f)))) != 0) return false;
    const __m128 depth = _mm_and_ps(over, _mm_sub_ps(r, d));
    const __m128 nx = _mm_div_ps(dx, d), nz = _mm_div_ps(dz, d);
    const __m128 ma = _mm_mul_ps(depth, share), mb = _mm_sub_ps(depth, ma);
    // Pairs apart keep their points to the bit.
    const auto keep = [&](__m128 moved, __m128 was) {
        return _mm_or_ps(_mm_and_ps(over, moved), _mm_andnot_ps(over, was));
    };
    const __m128 nax = keep(_mm_sub_ps(pax, _mm_mul_ps(nx, ma)), pax);
    const __m128 naz = keep(_mm_sub_ps(paz, _mm_mul_ps(nz, ma)), paz);
    const __m128 nbx = keep(_mm_add_ps(pbx, _mm_mul_ps(nx, mb)), pbx);
    const __m128 nbz = keep(_mm_add_ps(pbz, _mm_mul_ps(nz, mb)), pbz);
    const auto store = [&](std::uint32_t i) { return reinterpret_cast<__m64*>(&at[i].x); };
    const __m128 na01 = _mm_unpacklo_ps(nax, naz), na23 = _mm_unpackhi_ps(nax, naz);
    const __m128 nb01 = _mm_unpacklo_ps(nbx, nbz), nb23 = _mm_unpackhi_ps(nbx, nbz);
    _mm_storel_pi(store(c[0].a), na01);
    _mm_storeh_pi(store(c[1].a), na01);
    _mm_storel_pi(store(c[2].a), na23);
    _mm_storeh_pi(store(c[3].a), na23);
    _mm_storel_pi(store(c[0].b), nb01);
    _mm_storeh_pi(store(c[1].b), nb01);
    _mm_storel_pi(store(c[2].b), nb23);
    _mm_storeh_pi(store(c[3].b), nb23);
    __m128 m = _mm_max_ps(depth, _mm_shuffle_ps(depth, depth, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    deepest = std::max(deepest, _mm_cvtss_f32(m));
    return true;
#else
    (void)c;
    (void)at;
    (void)deepest;
    return false;
#endif
}

// Two solid footprints within reach of each other, where the push has put them: round ones within the
// sum of their radii and reaches, and their bounds with reach meeting. Without branches: about a third
// of the pairs a search lists are within reach, in no pattern.
template <typename Solid, typename Box>
__attribute__((always_inline)) inline bool Near(const Solid& a, const Solid& b, const Box& ba, const Box& bb) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    const float limit = a.r + b.r;
    const bool near = (a.isBox | b.isBox) | (dx * dx + dz * dz < limit * limit);
    return near & ba.OverlapsFlat(bb);
}

}  // namespace

void PhysicsWorld::Spread() {
    // The last step left each group at rest. Since then code has moved its bodies (the crowd's pull);
    // a touching body moved toward its group's middle, beyond what the group did as a whole, was
    // squeezed into its neighbours: most of that move is given back along its way out from the middle.
    // A body with room moves freely, and the spread never takes a body past where it was.
    Scratch& s = *s_;
    // Only a body that touched others when the last step settled spreads.
    if (!s.anyTouching) return;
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

__attribute__((always_inline)) inline void PhysicsWorld::PackSolid(std::uint32_t i) {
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
                   p.foot.isBox,
                   static_cast<std::uint8_t>(p.layer)};
}

void PhysicsWorld::FindContacts() {
    // Solid colliders of bodies within reach of each other, where the push has put them so far.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    s.boxes.resize(n);
    s.solids.resize(n);
    s.small.clear();
    s.big.clear();
    // Whether the kept pairs hold: the same colliders take part as when they were listed, each as it
    // was then (which layers meet unchanged since the last step's trigger search, which comes after the
    // push), and each solid one's bounds inside its widened ones (false for bounds that are not finite).
    // Found in the same walk over the records.
    const bool comparable = s.keptValid && !layersChanged_ && s.keptProxies.size() == n;
    bool hold = comparable;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Proxy& p = s.proxies[i];
        if (hold) {
            const Scratch::KeptProxy& k = s.keptProxies[i];
            hold = k.collider == p.collider && k.id == p.id && k.body == p.body && k.bodyIndex == p.bodyIndex &&
                   k.layer == p.layer && k.trigger == p.trigger && k.pushable == p.pushable;
        }
        if (p.trigger || !p.body) continue;
        const auto b = static_cast<std::size_t>(p.bodyIndex);
        geometry::Aabb bounds = p.shape.bounds;
        const Vector3 d{s.px[b] - s.qx[b], 0, s.pz[b] - s.qz[b]};
        bounds.min += d;
        bounds.max += d;
        const physics::GridBox box = physics::MakeBox(bounds, p.reach);
        s.boxes[i] = box;
        (box.width() > cellSize ? s.big : s.small).push_back(i);
        // What the pair test reads, packed: the footprint where the push has put it, radius and reach.
        PackSolid(i);
        if (hold) {
            const physics::GridBox& w = s.keptBoxes[i];
            hold = box.x0 >= w.x0 && box.y0 >= w.y0 && box.z0 >= w.z0 && box.x1 <= w.x1 && box.y1 <= w.y1 &&
                   box.z1 <= w.z1;
        }
    }
    if (hold) s.keptReused = true;
    if (!hold || s.keptPending) KeepContacts(hold);
    if (!s.keptPending) {
        // Without branches: about a third of the kept pairs are within reach, in no pattern.
        s.contacts.resize(s.kept.size());
        std::size_t count = 0;
        for (const std::uint64_t key : s.kept) {
            const auto i = static_cast<std::uint32_t>(key >> 32), j = static_cast<std::uint32_t>(key & 0xffffffffu);
            s.contacts[count] = key;
            count += static_cast<std::size_t>(Near(s.solids[i], s.solids[j], s.boxes[i], s.boxes[j]));
        }
        s.contacts.resize(count);
    }
    stats_.contactPairs = static_cast<int>(s.contacts.size());
    ++stats_.contactSearches;
    s.sx = s.px;
    s.sz = s.pz;
}

void PhysicsWorld::KeepContacts(bool held) {
    // Every pair of solid colliders that may push each other and whose widened bounds meet, in the
    // grid's order. A list that went unused (searched again at the next search) is likely to go unused
    // again, as in a pile that is still spreading, and so is one made as many newcomers arrive: then
    // only this search's pairs within reach are listed, and the kept ones are listed from the same grid
    // if the next search finds they hold. While no pair is within reach at all (a crowd running in its
    // formation, members apart), the listing waits: the grid and the widened bounds it was built from
    // stay as they are until a search needs the list.
    Scratch& s = *s_;
    const auto n = static_cast<std::uint32_t>(s.proxies.size());
    // Without branches: whether a pair is kept follows no pattern the processor could learn.
    auto keeps = [&](const Scratch::Solid& a, const Scratch::Solid& b) __attribute__((always_inline)) {
        const bool may = (a.pushable | b.pushable) & (a.go != b.go) & (a.body != b.body);
        return may & (!layersFiltered_ | ((layerMeets_[a.layer] >> b.layer & 1u) != 0));
    };
    auto near = [&](std::uint32_t i, std::uint32_t j) {
        return keeps(s.solids[i], s.solids[j]) && Near(s.solids[i], s.solids[j], s.boxes[i], s.boxes[j]);
    };
    // Whether any pair of solid colliders that may push each other is within reach now. Every such pair
    // has meeting bounds, so a sweep of the bounds along the wider axis finds it; false only when there
    // is none. Last search's pairs are tried first: a crowd in contact stays so. A sweep that finds none
    // notes how far each pair that may push stands from reach; while every solid has since moved within
    // half the least of those (beyond what the first of them moved: a crowd running as a whole), none
    // can have come within reach, and the sweep is not made again.
    auto anyNear = [&] {
        for (const std::uint64_t key : s.contacts) {
            const auto i = static_cast<std::uint32_t>(key >> 32), j = static_cast<std::uint32_t>(key & 0xffffffffu);
            if (i < n && j < n && s.proxies[i].body && !s.proxies[i].trigger && s.proxies[j].body &&
                !s.proxies[j].trigger && near(i, j))
                return true;
        }
        const std::size_t count = s.small.size() + s.big.size();
        if (count < 2) return false;
        const std::uint32_t first = s.small.empty() ? s.big[0] : s.small[0];
        // Where a solid stands, as `Apart::at` holds it.
        auto place = [&](std::uint32_t i, float* at) __attribute__((always_inline)) {
            const physics::GridBox& b = s.boxes[i];
            const Scratch::Solid& a = s.solids[i];
            at[0] = b.x0, at[1] = b.y0, at[2] = b.z0, at[3] = b.x1, at[4] = b.y1, at[5] = b.z1, at[6] = a.x,
            at[7] = a.z;
        };
        auto record = [&](std::uint32_t i) {
            const Scratch::Solid& a = s.solids[i];
            Scratch::Apart r{s.proxies[i].collider, a.go, a.body, a.r, {}, a.layer, a.pushable, a.isBox};
            place(i, r.at);
            return r;
        };
        if (s.apartRoom > 0 && s.apart.size() == n && s.apartCount == count && s.apartFiltered == layersFiltered_ &&
            std::equal(std::begin(layerMeets_), std::end(layerMeets_), std::begin(s.apartMeets))) {
            const Scratch::Apart& r0 = s.apart[first];
            const physics::GridBox& b0 = s.boxes[first];
            const float tx = b0.x0 - r0.at[0], ty = b0.y0 - r0.at[1], tz = b0.z0 - r0.at[2];
            // Further, the rounding of the moves would need more margin than is kept.
            bool same = std::fabs(tx) <= kApartFar && std::fabs(ty) <= kApartFar && std::fabs(tz) <= kApartFar;
            const float room = s.apartRoom;
            const float t[8] = {tx, ty, tz, tx, ty, tz, tx, tz};
            for (const auto* part : {&s.small, &s.big})
                for (const std::uint32_t i : *part) {
                    const Scratch::Apart& w = s.apart[i];
                    const Scratch::Solid& a = s.solids[i];
                    same &= (w.collider == s.proxies[i].collider) & (w.go == a.go) & (w.body == a.body) & (w.r == a.r) &
                            (w.layer == a.layer) & (w.pushable == a.pushable) & (w.isBox == a.isBox);
                    float now[8];
                    place(i, now);
                    // Each moved within the room beyond the first one's move; NaN (bounds not finite) fails.
#if defined(__SSE2__)
                    const __m128 sign = _mm_set1_ps(-0.0f), limit = _mm_set1_ps(room);
                    const __m128 d0 = _mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(now), _mm_loadu_ps(w.at)), _mm_loadu_ps(t));
                    const __m128 d1 =
                        _mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(now + 4), _mm_loadu_ps(w.at + 4)), _mm_loadu_ps(t + 4));
                    const __m128 ok = _mm_and_ps(_mm_cmple_ps(_mm_andnot_ps(sign, d0), limit),
                                                 _mm_cmple_ps(_mm_andnot_ps(sign, d1), limit));
                    same &= _mm_movemask_ps(ok) == 0xF;
#else
                    for (int k = 0; k < 8; ++k) same &= std::fabs(now[k] - w.at[k] - t[k]) <= room;
#endif
                }
            if (same) return false;
        }
        s.apartRoom = 0;
        // Last call's order is kept while the same colliders take part: they move little from one
        // search to the next, so it is nearly sorted already.
        s.sweepMark.resize(n);
        if (++s.sweepStamp == 0) {
            std::fill(s.sweepMark.begin(), s.sweepMark.end(), 0);
            s.sweepStamp = 1;
        }
        // Far out, rounding is too coarse for the distances noted: no note is kept.
        constexpr float kRange = physics::CellGrid::kRange, kNoted = 1e4f;
        float x0 = kRange, x1 = -kRange, z0 = kRange, z1 = -kRange, far = 0;
        for (const auto* part : {&s.small, &s.big})
            for (const std::uint32_t i : *part) {
                const physics::GridBox& b = s.boxes[i];
                // Bounds that are not finite are left to the grid.
                if (!(b.x0 <= b.x1 && b.y0 <= b.y1 && b.z0 <= b.z1 && b.x0 > -kRange && b.x1 < kRange &&
                      b.z0 > -kRange && b.z1 < kRange))
                    return true;
                x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1), z0 = std::min(z0, b.z0), z1 = std::max(z1, b.z1);
                far = std::max({far, std::fabs(b.y0), std::fabs(b.y1)});
                s.sweepMark[i] = s.sweepStamp;
            }
        far = std::max({far, -x0, x1, -z0, z1});
        const bool alongX = x1 - x0 >= z1 - z0;
        bool same = s.sweep.size() == count && s.sweepAlongX == alongX;
        for (std::size_t k = 0; same && k < count; ++k)
            same = s.sweep[k].proxy < n && s.sweepMark[s.sweep[k].proxy] == s.sweepStamp;
        if (!same) {
            s.sweep.clear();
            for (const auto* part : {&s.small, &s.big})
                for (const std::uint32_t i : *part) s.sweep.push_back({0, 0, 0, 0, i});
            s.sweepAlongX = alongX;
        }
        for (Scratch::Swept& e : s.sweep) {
            const physics::GridBox& b = s.boxes[e.proxy];
            if (alongX)
                e = {b.x0, b.x1, b.z0, b.z1, e.proxy};
            else
                e = {b.z0, b.z1, b.x0, b.x1, e.proxy};
        }
        Scratch::Swept* e = s.sweep.data();
        if (same) {
            for (std::size_t k = 1; k < count; ++k) {
                const Scratch::Swept v = e[k];
                std::size_t m = k;
                for (; m > 0 && v.from < e[m - 1].from; --m) e[m] = e[m - 1];
                e[m] = v;
            }
        } else {
            std::sort(e, e + count, [](const Scratch::Swept& a, const Scratch::Swept& b) { return a.from < b.from; });
        }
        // Pairs further apart along the axis than this stand at least kApartRoom from reach. Each gap is
        // noted less a margin for rounding.
        constexpr float kBoxMargin = 1e-4f, kRoundMargin = 2e-3f;
        const float reachAlong = 2 * kApartRoom + kBoxMargin;
        float room = kApartRoom;
        for (std::size_t k = 0; k < count; ++k) {
            const Scratch::Swept& a = e[k];
            const Scratch::Solid& sa = s.solids[a.proxy];
            for (std::size_t m = k + 1; m < count && e[m].from <= a.to + reachAlong; ++m) {
                const Scratch::Swept& b = e[m];
                const Scratch::Solid& sb = s.solids[b.proxy];
                if (!keeps(sa, sb)) continue;
                if (b.from <= a.to && b.lo <= a.hi && a.lo <= b.hi && near(a.proxy, b.proxy)) return true;
                const physics::GridBox& ba = s.boxes[a.proxy];
                const physics::GridBox& bb = s.boxes[b.proxy];
                // Bounds apart along some axis move into each other only by the two moving that far between
                // them, half of it each; two round ones apart come within reach by the distance between them.
                float gap = std::max({b.from - a.to, a.lo - b.hi, b.lo - a.hi, bb.y0 - ba.y1, ba.y0 - bb.y1});
                float free = 0.5f * gap - kBoxMargin;
                if (!sa.isBox && !sb.isBox) {
                    const float dx = sa.x - sb.x, dz = sa.z - sb.z;
                    // Each point moves at most that far along each axis: sqrt(2) of it in all.
                    free = std::max(free, (std::sqrt(dx * dx + dz * dz) - (sa.r + sb.r)) * 0.35f - kRoundMargin);
                }
                room = std::min(room, free);
            }
        }
        // The moves since are worked out from places up to kNoted and moves up to kApartFar: each is
        // off by less than kMoveMargin.
        constexpr float kMoveMargin = 2e-4f;
        room -= kMoveMargin;
        if (room > 0 && far < kNoted) {
            s.apart.resize(n);
            for (Scratch::Apart& r : s.apart) r.collider = nullptr;
            for (const auto* part : {&s.small, &s.big})
                for (const std::uint32_t i : *part) s.apart[i] = record(i);
            s.apartCount = count;
            s.apartFiltered = layersFiltered_;
            std::copy(std::begin(layerMeets_), std::end(layerMeets_), std::begin(s.apartMeets));
            s.apartRoom = room;
        }
        return false;
    };
    // The pairs whose widened bounds meet and pass `take`, in the grid's order, into `out`.
    // The pairs whose widened bounds meet, in the grid's order: `add(i, js, count)`.
    auto walk = [&](auto&& add) {
        if (!s.gridBuilt) {
            s.grid.Build(s.keptBoxes, s.keptSmall, s.keptCell);
            s.gridBuilt = true;
        }
        s.grid.ForEachMeeting(add);
        for (std::size_t k = 0; k < s.keptBig.size(); ++k) {
            const std::uint32_t i = s.keptBig[k];
            s.grid.ForEachNear(s.keptBoxes[i], [&](std::uint32_t j) { add(i, &j, 1); });
            for (std::size_t m = k + 1; m < s.keptBig.size(); ++m)
                if (s.keptBoxes[i].Overlaps(s.keptBoxes[s.keptBig[m]])) add(i, &s.keptBig[m], 1);
        }
    };
    auto collect = [&](physics::List<std::uint64_t>& out, auto&& take) {
        std::size_t count = 0;
        walk([&](std::uint32_t i, const std::uint32_t* js, std::size_t m) {
            if (count + m > out.size()) out.resize(2 * (count + m) + 256);
            std::uint64_t* to = out.data();
            for (std::size_t k = 0; k < m; ++k) {
                const std::uint32_t j = js[k];
                to[count] = IndexPair(i, j);
                count += static_cast<std::size_t>(take(i, j));
            }
        });
        out.resize(count);
    };
    auto list = [&] {
        collect(
            s.kept, [&](std::uint32_t i, std::uint32_t j)
                        __attribute__((always_inline)) { return keeps(s.solids[i], s.solids[j]); });
        s.keptPending = false;
    };
    if (held) {
        if (!anyNear()) {
            s.contacts.clear();
            return;
        }
        return list();
    }

    // Many newcomers (a gate's members joining) land in a pile that spreads at once: its pairs will not
    // hold, and the pushes until the next search are few.
    const bool joined = n > s.keptProxies.size() + s.keptProxies.size() / 4;
    if (joined) s.dealFours = false;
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
    s.keptBig = s.big;
    // The grid is built when a search first lists pairs from it.
    s.keptSmall = s.small;
    s.keptCell = cell;
    s.gridBuilt = false;
    const bool unused = s.keptValid && (!s.keptReused || joined);
    s.keptValid = true;
    s.keptReused = false;
    ++stats_.contactRebuilds;
    if (!anyNear()) {
        s.contacts.clear();
        s.keptPending = true;
        return;
    }
    if (!unused) {
        list();
        return;
    }
    // The pairs within reach, as the filter of the kept list would give them.
    collect(
        s.contacts, [&](std::uint32_t i, std::uint32_t j) __attribute__((always_inline)) {
            const Scratch::Solid& a = s.solids[i];
            const Scratch::Solid& b = s.solids[j];
            return keeps(a, b) & Near(a, b, s.boxes[i], s.boxes[j]);
        });
    s.keptPending = true;
}

void PhysicsWorld::Order() {
    // Groups of free bodies within reach of each other, each body's depth from its group's middle, and
    // the pairs inside out: a push then travels from a group's middle to its rim within one pass.
    Scratch& s = *s_;
    const std::size_t nb = s.bodies.size();
    const std::size_t nc = s.contacts.size();
    s.parent.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) s.parent[i] = static_cast<int>(i);
    // Each pass below reads the pairs' solids afresh from their packed list (a few hundred bytes per
    // body, near at hand) rather than a record per pair written and read back: a fresh pile has a
    // hundred thousand pairs.
    auto solidsOf = [&](std::size_t k) __attribute__((always_inline)) {
        const std::uint64_t key = s.contacts[k];
        return std::pair<const Scratch::Solid&, const Scratch::Solid&>{s.solids[key >> 32],
                                                                       s.solids[key & 0xffffffffu]};
    };
    for (std::size_t k = 0; k < nc; ++k) {
        const auto [a, b] = solidsOf(k);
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
    // Round pairs and the others are counted apart, as they are pushed apart.
    s.start.assign(rings + 1, 0);
    s.boxStart.assign(rings + 1, 0);
    s.ring.resize(nc);
    for (std::size_t k = 0; k < nc; ++k) {
        const auto [a, b] = solidsOf(k);
        const std::uint32_t ra = s.rank[a.body], rb = s.rank[b.body];
        const std::uint32_t ring = !a.pushable ? rb : !b.pushable ? ra : std::min(ra, rb);
        s.ring[k] = ring;
        ++(!a.isBox && !b.isBox ? s.start : s.boxStart)[ring + 1];
    }
    for (std::size_t i = 1; i <= rings; ++i) {
        s.start[i] += s.start[i - 1];
        s.boxStart[i] += s.boxStart[i - 1];
    }
    // What the push reads of each pair, placed by ring. Of two free bodies, the one nearer its group's
    // middle takes kInnerShare of the push.
    s.ringRounds.resize(s.start[rings]);
    s.boxPairs.resize(s.boxStart[rings]);
    s.nextRound.assign(s.start.begin(), s.start.end() - 1);
    s.nextBox.assign(s.boxStart.begin(), s.boxStart.end() - 1);
    // The first body's share by whether each is pushed, whether their depths differ and which is inner,
    // looked up: which of the two is nearer the middle follows no pattern.
    float shares[16];
    for (unsigned code = 0; code < 16; ++code) {
        float wa = (code & 1u) ? 1.0f : 0.0f, wb = (code & 2u) ? 1.0f : 0.0f;
        if ((code & 4u) && wa > 0 && wb > 0) ((code & 8u) ? wa : wb) = kInnerShare;
        shares[code] = wa / (wa + wb);
    }
    for (std::size_t k = 0; k < nc; ++k) {
        const auto [a, b] = solidsOf(k);
        const float da = s.depth[a.body], db = s.depth[b.body];
        const unsigned code = static_cast<unsigned>(a.pushable) | static_cast<unsigned>(b.pushable) << 1 |
                              static_cast<unsigned>(std::fabs(da - db) > 1e-4f * std::max(da, db)) << 2 |
                              static_cast<unsigned>(da < db) << 3;
        const float shareA = shares[code];
        // The footprints' offsets from their bodies' points, as the step found them.
        if (!a.isBox && !b.isBox)
            s.ringRounds[s.nextRound[s.ring[k]]++] = {a.body, b.body, b.ox - a.ox, b.oz - a.oz, a.footR + b.footR,
                                                      shareA};
        else
            s.boxPairs[s.nextBox[s.ring[k]]++] = {static_cast<std::uint32_t>(s.contacts[k] >> 32),
                                                  static_cast<std::uint32_t>(s.contacts[k] & 0xffffffffu), shareA};
    }

    // The round pairs of a ring in fours that share no body, to be pushed side by side. Each gets a
    // level one above the highest of the ring's earlier pairs that share a body with it; the pairs of
    // one level share no body, and going level by level moves a pair ahead only of pairs it shares no
    // body with, so the pushes come out exactly as in the order. A level's pairs go in fours, the last
    // few of it one at a time.
    s.fours.clear();
    if (!s.dealFours) {
        // The pushes that follow are few (bodies moving far, searched again after a pass or two):
        // dealing would cost more than pushing side by side wins.
        s.rounds.swap(s.ringRounds);
        return;
    }
    s.rounds.resize(s.ringRounds.size());
    s.bodyRing.assign(nb, 0);
    s.bodyLevel.resize(nb);
    s.level.resize(s.ringRounds.size());
    for (std::uint32_t r = 0; r < rings; ++r) {
        const std::uint32_t begin = s.start[r], end = s.start[r + 1], stamp = r + 1;
        if (begin == end) continue;
        std::uint32_t levels = 0;
        for (std::uint32_t i = begin; i < end; ++i) {
            const Scratch::RoundPair& c = s.ringRounds[i];
            const std::uint32_t la = s.bodyRing[c.a] == stamp ? s.bodyLevel[c.a] : 0;
            const std::uint32_t lb = s.bodyRing[c.b] == stamp ? s.bodyLevel[c.b] : 0;
            const std::uint32_t level = std::max(la, lb);
            s.bodyRing[c.a] = s.bodyRing[c.b] = stamp;
            s.bodyLevel[c.a] = s.bodyLevel[c.b] = level + 1;
            s.level[i] = level;
            levels = std::max(levels, level + 1);
        }
        // Counting sort by level; the ring's order holds within a level.
        s.levelStart.assign(levels + 1, 0);
        for (std::uint32_t i = begin; i < end; ++i) ++s.levelStart[s.level[i] + 1];
        for (std::uint32_t v = 1; v <= levels; ++v) s.levelStart[v] += s.levelStart[v - 1];
        for (std::uint32_t v = 0; v < levels; ++v)
            for (std::uint32_t i = begin + s.levelStart[v]; i + 4 <= begin + s.levelStart[v + 1]; i += 4)
                s.fours.push_back(i);
        for (std::uint32_t i = begin; i < end; ++i) s.rounds[begin + s.levelStart[s.level[i]]++] = s.ringRounds[i];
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
    bool cut = false;  // pushes cut short by bodies carried beyond what the search saw
    while (pass < passes) {
        ++pass;
        float deepest = 0;
        // One pair at a time (inlined: it runs for every pair outside a four).
        auto push = [&](const Scratch::RoundPair& c) __attribute__((always_inline)) {
            Scratch::Point& pa = at[c.a];
            Scratch::Point& pb = at[c.b];
            const float dx = pb.x - pa.x + c.ox, dz = pb.z - pa.z + c.oz;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= c.rs * c.rs) return;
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
        };
        std::size_t k = 0;
        for (const std::uint32_t four : s.fours) {
            for (; k < four; ++k) push(s.rounds[k]);
            if (!PushFour(&s.rounds[k], at, deepest))
                for (std::size_t i = k; i < k + 4; ++i) push(s.rounds[i]);
            k += 4;
        }
        for (; k < s.rounds.size(); ++k) push(s.rounds[k]);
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
        if (pass % 2 == 0 && beyondReach()) {
            cut = pass <= kDealtPasses;
            break;
        }
    }
    for (std::size_t i = 0; i < nb; ++i) {
        s.px[i] = at[i].x;
        s.pz[i] = at[i].z;
    }
    budget -= static_cast<long long>(pass) * size;
    s.dealFours = !cut;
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
        // Held (beyond the cosine), leaning (on its inner side) or loose, without branches: which pairs
        // touch, and on which side, follows no pattern. `held` is never below zero.
        static_assert(kLoose == 0 && kLeaning == 1 && kHeld == 2);
        auto heldBy = [&](std::uint32_t i, float nx, float nz) -> std::uint8_t {
            const Scratch::Middle& m = s.toMiddle[i];
            const float along = nx * m.x + nz * m.z;
            return static_cast<std::uint8_t>(static_cast<int>(along > m.held) + static_cast<int>(along > 0));
        };
        for (const Scratch::RoundPair& c : s.rounds) {
            const float dx = s.px[c.b] - s.px[c.a] + c.ox, dz = s.pz[c.b] - s.pz[c.a] + c.oz;
            const float limit = c.rs + kTouchGap;
            const float d2 = dx * dx + dz * dz;
            const bool touching = ((s.free[c.a] & s.free[c.b]) != 0) & (d2 < limit * limit) & !(d2 < 1e-12f);
            const float d = std::sqrt(d2);
            const auto mask = static_cast<std::uint8_t>(touching ? 0xff : 0);
            s.touch[c.a] = std::max(s.touch[c.a], static_cast<std::uint8_t>(heldBy(c.a, dx / d, dz / d) & mask));
            s.touch[c.b] = std::max(s.touch[c.b], static_cast<std::uint8_t>(heldBy(c.b, -dx / d, -dz / d) & mask));
        }
        for (const Scratch::BoxPair& c : s.boxPairs) {
            const auto ba = static_cast<std::size_t>(s.proxies[c.pa].bodyIndex);
            const auto bb = static_cast<std::size_t>(s.proxies[c.pb].bodyIndex);
            if (s.free[ba] && s.free[bb]) s.touch[ba] = s.touch[bb] = 1;
        }
    }
    const bool grouped = !s.contacts.empty();
    bool moved = false;
    s.anyTouching = false;
    for (std::size_t i = 0; i < nb; ++i) {
        Rigidbody& b = *s.bodies[i];
        Transform& t = b.transform();
        const float dx = s.px[i] - s.qx[i], dz = s.pz[i] - s.qz[i];
        if (dx != 0 || dz != 0) {
            t.SetPosition(t.position() + Vector3{dx, 0, dz});
            moved = true;
        }
        // Where it settled is read by the next step's spread, which moves only touching bodies.
        if (s.touch[i] != kLoose) {
            b.settled_ = t.position();
            s.anyTouching = true;
        }
        b.settledStep_ = stepCount_;
        b.settledTouch_ = s.touch[i];
        b.settledGroup_ = grouped && s.free[i] ? s.root[i] : -1;
    }
    lastBodies_ = nb;
    if (!moved) return;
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

#pragma once
// The physics world's broad phase: a uniform grid on the ground plane, hashed into buckets. Each item
// goes into one cell, the one holding the middle of its bounds, so the cell must be at least as wide
// as the widest item in it; items wider than that are the caller's to test on their own.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/PhysicsGeometry.h"

namespace engine::physics {

// An item's bounds as the grid sees them.
struct GridBox {
    float x0, y0, z0, x1, y1, z1;
    bool Overlaps(const GridBox& o) const {
        return x0 <= o.x1 && o.x0 <= x1 && z0 <= o.z1 && o.z0 <= z1 && y0 <= o.y1 && o.y0 <= y1;
    }
    float width() const { return std::fmax(x1 - x0, z1 - z0); }
};

GridBox MakeBox(const geometry::Aabb& b, float margin);

class CellGrid {
  public:
    // `cell` is at least the width of every item given.
    void Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cell);

    // Every pair of items whose bounds meet, once.
    template <typename F>
    void ForEachPair(F&& f) const {
        static constexpr int kForward[4][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}};
        for (std::uint32_t p = 0; p < entries_.size(); ++p) {
            const Entry& a = entries_[p];
            // The rest of its own cell, then the four cells ahead of it.
            const std::uint32_t bucket = Bucket(a.x, a.z);
            for (std::uint32_t q = p + 1; q < start_[bucket + 1]; ++q) {
                const Entry& b = entries_[q];
                if (b.x == a.x && b.z == a.z && a.box.Overlaps(b.box)) f(a.id, b.id);
            }
            for (const auto& d : kForward) {
                const int x = a.x + d[0], z = a.z + d[1];
                const std::uint32_t k = Bucket(x, z);
                for (std::uint32_t q = start_[k]; q < start_[k + 1]; ++q) {
                    const Entry& b = entries_[q];
                    if (b.x == x && b.z == z && a.box.Overlaps(b.box)) f(a.id, b.id);
                }
            }
        }
    }

    // Every item whose bounds meet `q`, once; `q` may be of any size.
    template <typename F>
    void ForEachNear(const GridBox& q, F&& f) const {
        if (entries_.empty()) return;
        const float h = 0.5f * cell_;
        const int cx0 = CellOf(q.x0 - h), cx1 = CellOf(q.x1 + h), cz0 = CellOf(q.z0 - h), cz1 = CellOf(q.z1 + h);
        const long long cells = (static_cast<long long>(cx1) - cx0 + 1) * (static_cast<long long>(cz1) - cz0 + 1);
        if (cells > static_cast<long long>(entries_.size())) {
            // Wider than the items are many: read them all.
            for (const Entry& e : entries_)
                if (q.Overlaps(e.box)) f(e.id);
            return;
        }
        for (int x = cx0; x <= cx1; ++x)
            for (int z = cz0; z <= cz1; ++z) {
                const std::uint32_t k = Bucket(x, z);
                for (std::uint32_t p = start_[k]; p < start_[k + 1]; ++p) {
                    const Entry& e = entries_[p];
                    if (e.x == x && e.z == z && q.Overlaps(e.box)) f(e.id);
                }
            }
    }

    bool empty() const { return entries_.empty(); }

  private:
    // The item's bounds travel with each entry, so a search reads memory in order.
    struct Entry {
        int x, z;
        std::uint32_t id;
        GridBox box;
    };
    int CellOf(float v) const { return static_cast<int>(std::floor(v * inv_)); }
    std::uint32_t Bucket(int x, int z) const {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(z) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        return (h ^ (h >> 13)) & mask_;
    }
    float cell_ = 1, inv_ = 1;
    std::uint32_t mask_ = 0;
    std::vector<std::uint32_t> start_, fill_;
    std::vector<Entry> entries_;
};

// A grid whose items go into every cell their bounds cover (up to `maxCells` cells; wider items, and
// bounds that are not finite, are left in `wide()` for the caller). Two items whose bounds meet share
// a cell, and the pair belongs to the first cell of the range they share: a search that walks the cells
// of its bounds meets each item once. The trigger search keeps one for each kind of collider.
class SpanGrid {
  public:
    // Cells `cellX` by `cellZ`.
    void Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cellX, float cellZ,
               int maxCells);

    // Every held item other than `self` whose bounds meet `q`, once.
    template <typename F>
    void ForEachNear(const GridBox& q, std::uint32_t self, F&& f) const {
        if (held_.empty()) return;
        Span a;
        if (!SpanFor(q, a)) {
            for (const std::uint32_t id : held_)
                if (id != self && q.Overlaps((*boxes_)[id])) f(id);
            return;
        }
        for (int x = a.x0; x <= a.x1; ++x)
            for (int z = a.z0; z <= a.z1; ++z) {
                const std::uint32_t k = Bucket(x, z);
                for (std::uint32_t p = start_[k]; p < start_[k + 1]; ++p) {
                    const Entry& e = entries_[p];
                    if (e.x != x || e.z != z || e.id == self) continue;
                    if (std::max(a.x0, e.span.x0) == x && std::max(a.z0, e.span.z0) == z && q.Overlaps(e.box)) f(e.id);
                }
            }
    }

    // Every pair of held items whose bounds meet, once.
    template <typename F>
    void ForEachPair(F&& f) const {
        for (std::size_t k = 0; k + 1 < start_.size(); ++k)
            for (std::uint32_t p = start_[k]; p < start_[k + 1]; ++p) {
                const Entry& e = entries_[p];
                for (std::uint32_t q = p + 1; q < start_[k + 1]; ++q) {
                    const Entry& o = entries_[q];
                    if (o.x != e.x || o.z != e.z) continue;
                    if (std::max(e.span.x0, o.span.x0) == e.x && std::max(e.span.z0, o.span.z0) == e.z &&
                        e.box.Overlaps(o.box))
                        f(e.id, o.id);
                }
            }
    }
    const std::vector<std::uint32_t>& held() const { return held_; }
    const std::vector<std::uint32_t>& wide() const { return wide_; }
    bool empty() const { return held_.empty(); }

  private:
    struct Span {
        int x0, z0, x1, z1;
    };
    // The item's bounds and cells travel with each entry, so a search reads memory in order.
    struct Entry {
        int x, z;
        std::uint32_t id;
        Span span;
        GridBox box;
    };
    // The cells `b` covers; false when they are more than the grid's limit or `b` is not finite.
    bool SpanFor(const GridBox& b, Span& out) const;
    std::uint32_t Bucket(int x, int z) const {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(z) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        return (h ^ (h >> 13)) & mask_;
    }
    const std::vector<GridBox>* boxes_ = nullptr;
    float invX_ = 1, invZ_ = 1;
    float maxCells_ = 1;
    std::uint32_t mask_ = 0;
    std::vector<std::uint32_t> start_, next_, held_, wide_;
    std::vector<Span> spans_;  // by item
    std::vector<Entry> entries_;
};

// Span grids in tiers of cells four times wider each, from `cell` up, along each axis apart: each
// item goes into the tier whose cells are the finest at least as wide as it along x and as deep as it
// along z, so it covers at most four of them, and a long thin item (a wall across the road) finds
// itself among few others. A search walks each tier at that tier's scale. Items wider than the
// coarsest tier are left in `wide()`.
class TieredGrid {
  public:
    void Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cell);

    template <typename F>
    void ForEachNear(const GridBox& q, std::uint32_t self, F&& f) const {
        for (const int t : used_) tiers_[t].ForEachNear(q, self, f);
    }
    // Every pair of items (not wide) whose bounds meet, once.
    template <typename F>
    void ForEachPair(F&& f) const {
        for (std::size_t k = 0; k < used_.size(); ++k) {
            const SpanGrid& own = tiers_[used_[k]];
            own.ForEachPair(f);
            for (std::size_t m = k + 1; m < used_.size(); ++m)
                for (const std::uint32_t i : own.held())
                    tiers_[used_[m]].ForEachNear(boxes_->at(i), i, [&](std::uint32_t j) { f(i, j); });
        }
    }
    const std::vector<std::uint32_t>& wide() const { return wide_; }

  private:
    static constexpr int kSteps = 6;  // tiers along each axis
    const std::vector<GridBox>* boxes_ = nullptr;
    SpanGrid tiers_[kSteps * kSteps];
    std::vector<std::uint32_t> ids_[kSteps * kSteps], wide_;
    std::vector<int> used_;  // tiers holding anything
};

// A set of nonzero 64-bit keys, refilled each step: open addressing in a table kept at most half full.
class KeySet {
  public:
    void Reset(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2) size <<= 1;
        slots_.assign(size, 0);
        mask_ = size - 1;
    }
    void Insert(std::uint64_t key) {
        for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
            if (slots_[i] == key) return;
            if (slots_[i] == 0) {
                slots_[i] = key;
                return;
            }
        }
    }
    bool Contains(std::uint64_t key) const {
        if (slots_.empty()) return false;
        for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
            if (slots_[i] == key) return true;
            if (slots_[i] == 0) return false;
        }
    }

  private:
    std::size_t Hash(std::uint64_t k) const {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return static_cast<std::size_t>(k) & mask_;
    }
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace engine::physics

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
    // The same answer, without branches (for tests whose outcome follows no pattern).
    bool OverlapsFlat(const GridBox& o) const {
        return (x0 <= o.x1) & (o.x0 <= x1) & (z0 <= o.z1) & (o.z0 <= z1) & (y0 <= o.y1) & (o.y0 <= y1);
    }
    // The larger extent, a NaN only when both are (as std::fmax, without the library call).
    float width() const {
        const float w = x1 - x0, d = z1 - z0;
        return d > w || w != w ? d : w;
    }
};

inline GridBox MakeBox(const geometry::Aabb& b, float margin) {
    return {b.min.x - margin, b.min.y, b.min.z - margin, b.max.x + margin, b.max.y, b.max.z + margin};
}

class CellGrid {
  public:
    // `cell` is at least the width of every item given.
    void Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cell) {
        Build(boxes, ids, cell, cell);
    }
    // Cells `cellX` by `cellZ`, at least as wide and as deep as every item given, hashed into at least
    // `minBuckets` buckets (a power of two).
    void Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cellX, float cellZ,
               std::size_t minBuckets = 64);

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

    // The pairs ForEachPair finds, in its order, handed over by item: `f(a, items, count)` for runs of
    // the items that meet `a`. Found without a branch on each pair, for callers whose own tests of the
    // pairs follow no pattern either.
    template <typename F>
    void ForEachMeeting(F&& f) const {
        static constexpr int kForward[4][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}};
        static constexpr std::size_t kRun = 256;
        std::uint32_t found[kRun];
        for (std::uint32_t p = 0; p < entries_.size(); ++p) {
            const Entry& a = entries_[p];
            std::size_t n = 0;
            auto walk = [&](std::uint32_t from, std::uint32_t to, int x, int z) __attribute__((always_inline)) {
                for (std::uint32_t q = from; q < to; ++q) {
                    const Entry& b = entries_[q];
                    found[n] = b.id;
                    n += static_cast<std::size_t>((b.x == x) & (b.z == z) & a.box.OverlapsFlat(b.box));
                    if (n == kRun) {
                        f(a.id, found, n);
                        n = 0;
                    }
                }
            };
            walk(p + 1, start_[Bucket(a.x, a.z) + 1], a.x, a.z);
            for (const auto& d : kForward) {
                const int x = a.x + d[0], z = a.z + d[1];
                const std::uint32_t k = Bucket(x, z);
                walk(start_[k], start_[k + 1], x, z);
            }
            if (n > 0) f(a.id, found, n);
        }
    }

    // Every item whose bounds meet `q`, once; `q` may be of any size.
    template <typename F>
    void ForEachNear(const GridBox& q, F&& f) const {
        if (entries_.empty() || !q.Overlaps(all_)) return;
        const float hx = 0.5f * cellX_, hz = 0.5f * cellZ_;
        const float vx0 = (q.x0 - hx) * invX_, vx1 = (q.x1 + hx) * invX_;
        const float vz0 = (q.z0 - hz) * invZ_, vz1 = (q.z1 + hz) * invZ_;
        auto readAll = [&] {
            for (const Entry& e : entries_)
                if (q.Overlaps(e.box)) f(e.id);
        };
        // Out of range (every comparison with NaN fails), or wider than the items are many: read them all.
        if (!(vx0 >= -kRange && vx1 <= kRange && vz0 >= -kRange && vz1 <= kRange)) return readAll();
        const int cx0 = FloorToInt(vx0), cx1 = FloorToInt(vx1);
        const int cz0 = FloorToInt(vz0), cz1 = FloorToInt(vz1);
        if (!(static_cast<float>(cx1 - cx0 + 1) * static_cast<float>(cz1 - cz0 + 1) <=
              static_cast<float>(entries_.size())))
            return readAll();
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
    const GridBox& bounds() const { return all_; }  // of every item with finite bounds
    // Cell coordinates beyond this are not used; items out there are the caller's.
    static constexpr float kRange = 1e8f;

  private:
    // The item's bounds travel with each entry, so a search reads memory in order.
    struct Entry {
        int x, z;
        std::uint32_t id;
        GridBox box;
    };
    // std::floor for values well inside the range of int, without a library call.
    static int FloorToInt(float v) {
        const int i = static_cast<int>(v);
        return i - (static_cast<float>(i) > v ? 1 : 0);
    }
    int CellX(float v) const { return FloorToInt(v * invX_); }
    int CellZ(float v) const { return FloorToInt(v * invZ_); }
    std::uint32_t Bucket(int x, int z) const {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(z) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        return (h ^ (h >> 13)) & mask_;
    }
    float cellX_ = 1, cellZ_ = 1, invX_ = 1, invZ_ = 1;
    GridBox all_{};  // the bounds of every item
    std::uint32_t mask_ = 0;
    std::vector<std::uint32_t> start_, fill_;
    struct Cell {
        int x, z;
    };
    std::vector<Cell> cells_;  // each item's cell while building
    std::vector<Entry> entries_;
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

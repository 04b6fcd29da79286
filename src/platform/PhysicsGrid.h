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

}  // namespace engine::physics

#include "platform/PhysicsGrid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

GridBox MakeBox(const geometry::Aabb& b, float margin) {
    return {b.min.x - margin, b.min.y, b.min.z - margin, b.max.x + margin, b.max.y, b.max.z + margin};
}

void CellGrid::Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cell) {
    cell_ = std::max(cell, 1e-3f);
    inv_ = 1.0f / cell_;
    std::size_t buckets = 64;
    while (buckets < ids.size() * 2) buckets <<= 1;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    // Counting sort by bucket: two passes over the items, each placed once.
    start_.assign(buckets + 1, 0);
    fill_.resize(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const GridBox& b = boxes[ids[k]];
        fill_[k] = Bucket(CellOf(0.5f * (b.x0 + b.x1)), CellOf(0.5f * (b.z0 + b.z1)));
        ++start_[fill_[k] + 1];
    }
    for (std::size_t k = 1; k <= buckets; ++k) start_[k] += start_[k - 1];
    entries_.resize(ids.size());
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const GridBox& b = boxes[ids[k]];
        entries_[next[fill_[k]]++] = {CellOf(0.5f * (b.x0 + b.x1)), CellOf(0.5f * (b.z0 + b.z1)), ids[k], b};
    }
}

bool SpanGrid::SpanFor(const GridBox& b, Span& out) const {
    const float x0 = std::floor(b.x0 * invX_), x1 = std::floor(b.x1 * invX_);
    const float z0 = std::floor(b.z0 * invZ_), z1 = std::floor(b.z1 * invZ_);
    // Every comparison with NaN fails, so bounds that are not finite fail here too.
    constexpr float kLimit = 1e9f;
    if (!(x0 >= -kLimit && x1 <= kLimit && z0 >= -kLimit && z1 <= kLimit && x0 <= x1 && z0 <= z1)) return false;
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > maxCells_) return false;
    out = {static_cast<int>(x0), static_cast<int>(z0), static_cast<int>(x1), static_cast<int>(z1)};
    return true;
}

void SpanGrid::Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cellX, float cellZ,
                     int maxCells) {
    boxes_ = &boxes;
    invX_ = 1.0f / std::max(cellX, 1e-3f);
    invZ_ = 1.0f / std::max(cellZ, 1e-3f);
    maxCells_ = static_cast<float>(std::max(1, maxCells));
    spans_.resize(boxes.size());
    held_.clear();
    wide_.clear();
    std::size_t count = 0;
    for (const std::uint32_t id : ids) {
        Span& sp = spans_[id];
        if (!SpanFor(boxes[id], sp)) {
            wide_.push_back(id);
            continue;
        }
        held_.push_back(id);
        count += static_cast<std::size_t>(sp.x1 - sp.x0 + 1) * static_cast<std::size_t>(sp.z1 - sp.z0 + 1);
    }
    std::size_t buckets = 64;
    while (buckets < count * 2) buckets <<= 1;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    // Counting sort of the (cell, item) entries by bucket.
    start_.assign(buckets + 1, 0);
    for (const std::uint32_t id : held_) {
        const Span& sp = spans_[id];
        for (int x = sp.x0; x <= sp.x1; ++x)
            for (int z = sp.z0; z <= sp.z1; ++z) ++start_[Bucket(x, z) + 1];
    }
    for (std::size_t k = 1; k <= buckets; ++k) start_[k] += start_[k - 1];
    entries_.resize(count);
    next_.assign(start_.begin(), start_.end() - 1);
    for (const std::uint32_t id : held_) {
        const Span& sp = spans_[id];
        for (int x = sp.x0; x <= sp.x1; ++x)
            for (int z = sp.z0; z <= sp.z1; ++z) entries_[next_[Bucket(x, z)]++] = {x, z, id, sp, boxes[id]};
    }
}

void TieredGrid::Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cell) {
    boxes_ = &boxes;
    cell = std::max(cell, 1e-3f);
    for (const int t : used_) ids_[t].clear();
    used_.clear();
    wide_.clear();
    // The finest step along one axis whose cells are at least `extent` wide (kSteps when none is).
    auto step = [cell](float extent) {
        int k = 0;
        for (float c = cell; k < kSteps && !(extent <= c); c *= 4) ++k;
        return k;
    };
    for (const std::uint32_t id : ids) {
        const GridBox& b = boxes[id];
        const int sx = step(b.x1 - b.x0), sz = step(b.z1 - b.z0);
        if (sx == kSteps || sz == kSteps) {
            wide_.push_back(id);  // also bounds that are not finite
            continue;
        }
        const int t = sx * kSteps + sz;
        if (ids_[t].empty()) used_.push_back(t);
        ids_[t].push_back(id);
    }
    std::sort(used_.begin(), used_.end());
    // A search may walk up to this many cells of a tier before it reads the tier whole.
    constexpr int kMaxWalk = 256;
    for (const int t : used_) {
        const float cx = cell * std::pow(4.0f, static_cast<float>(t / kSteps));
        const float cz = cell * std::pow(4.0f, static_cast<float>(t % kSteps));
        tiers_[t].Build(boxes, ids_[t], cx, cz, kMaxWalk);
        // An item whose bounds are finite but too far out for the cell arithmetic.
        for (const std::uint32_t id : tiers_[t].wide()) wide_.push_back(id);
    }
}

}  // namespace engine::physics

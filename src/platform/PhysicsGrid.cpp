#include "platform/PhysicsGrid.h"

#include <algorithm>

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

}  // namespace engine::physics

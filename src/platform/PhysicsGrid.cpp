#include "platform/PhysicsGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {

void CellGrid::Build(const std::vector<GridBox>& boxes, const std::vector<std::uint32_t>& ids, float cellX, float cellZ,
                     std::size_t minBuckets) {
    cellX_ = std::max(cellX, 1e-3f);
    cellZ_ = std::max(cellZ, 1e-3f);
    invX_ = 1.0f / cellX_;
    invZ_ = 1.0f / cellZ_;
    std::size_t buckets = minBuckets;
    while (buckets < ids.size() * 2) buckets <<= 1;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    // Counting sort by bucket: two passes over the items, each placed once.
    start_.assign(buckets + 1, 0);
    fill_.resize(ids.size());
    cells_.resize(ids.size());
    // Their joint bounds; bounds that are not finite meet nothing and are left out.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    all_ = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const GridBox& b = boxes[ids[k]];
        if (b.x0 < all_.x0) all_.x0 = b.x0;
        if (b.y0 < all_.y0) all_.y0 = b.y0;
        if (b.z0 < all_.z0) all_.z0 = b.z0;
        if (b.x1 > all_.x1) all_.x1 = b.x1;
        if (b.y1 > all_.y1) all_.y1 = b.y1;
        if (b.z1 > all_.z1) all_.z1 = b.z1;
        cells_[k] = {CellX(0.5f * (b.x0 + b.x1)), CellZ(0.5f * (b.z0 + b.z1))};
        fill_[k] = Bucket(cells_[k].x, cells_[k].z);
        ++start_[fill_[k]];
    }
    // Each bucket's end, then filled from the back, the last item last: every bucket ends up starting
    // where it should, its items in the order given.
    for (std::size_t k = 1; k < buckets; ++k) start_[k] += start_[k - 1];
    start_[buckets] = static_cast<std::uint32_t>(ids.size());
    entries_.resize(ids.size());
    for (std::size_t k = ids.size(); k-- > 0;)
        entries_[--start_[fill_[k]]] = {cells_[k].x, cells_[k].z, ids[k], boxes[ids[k]]};
}

}  // namespace engine::physics

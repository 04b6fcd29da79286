#include "platform/PhysicsGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {

GridBox MakeBox(const geometry::Aabb& b, float margin) {
    return {b.min.x - margin, b.min.y, b.min.z - margin, b.max.x + margin, b.max.y, b.max.z + margin};
}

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
    // Items whose middle lies beyond the grids' range.
    const float range = 0.5f * CellGrid::kRange * cell;
    for (const std::uint32_t id : ids) {
        const GridBox& b = boxes[id];
        const int sx = step(b.x1 - b.x0), sz = step(b.z1 - b.z0);
        if (sx == kSteps || sz == kSteps || !(std::fabs(b.x0) <= range && std::fabs(b.z0) <= range)) {
            wide_.push_back(id);  // also bounds that are not finite
            continue;
        }
        const int t = sx * kSteps + sz;
        if (ids_[t].empty()) used_.push_back(t);
        ids_[t].push_back(id);
    }
    std::sort(used_.begin(), used_.end());
    constexpr float kInf = std::numeric_limits<float>::infinity();
    all_ = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
    for (const int t : used_) {
        const float cx = cell * std::pow(4.0f, static_cast<float>(t / kSteps));
        const float cz = cell * std::pow(4.0f, static_cast<float>(t % kSteps));
        // A tier often holds a handful of items: a small table keeps its building cheap.
        tiers_[t].Build(boxes, ids_[t], cx, cz, 8);
        const GridBox& b = tiers_[t].bounds();
        all_ = {std::fmin(all_.x0, b.x0), std::fmin(all_.y0, b.y0), std::fmin(all_.z0, b.z0),
                std::fmax(all_.x1, b.x1), std::fmax(all_.y1, b.y1), std::fmax(all_.z1, b.z1)};
    }
}

}  // namespace engine::physics

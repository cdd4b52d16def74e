#include "frontends/window/gl/batch_plan.h"

#include <cmath>

namespace bc::gl {

namespace {

bool same(const render::DrawItem& a, const render::DrawItem& b) {
    return a.mesh == b.mesh && a.model == b.model && a.color.r == b.color.r && a.color.g == b.color.g &&
           a.color.b == b.color.b && a.color.a == b.color.a && a.emission == b.emission && a.surface == b.surface &&
           a.castShadows == b.castShadows && a.translucent == b.translucent;
}

CellKey cellOf(const render::DrawItem& item) {
    const Vec3 c = Vec3(item.model[3]);
    return {static_cast<int>(std::floor(c.x / kCellSize)), static_cast<int>(std::floor(c.z / kCellSize)), item.castShadows,
            surfaceKind(item.surface)};
}

}  // namespace

void BatchPlan::leave(Entry& e, const Key& k) {
    if (!e.batched) return;
    e.batched = false;
    auto it = cells_.find(e.cell);
    it->second.erase(k);
    if (it->second.empty()) cells_.erase(it);
    dirty_.insert(e.cell);
}

std::vector<render::DrawItem> BatchPlan::sort(std::vector<render::DrawItem> items) {
    ++frame_;
    std::vector<render::DrawItem> loose;
    for (auto& item : items) {
        Ordinal& o = ordinals_[item.object];
        if (o.frame != frame_) o = {frame_, 0};
        const Key k{item.object, o.next++};
        Entry& e = entries_[k];
        const bool unchanged = e.seen != 0 && same(e.item, item);
        e.seen = frame_;
        if (!unchanged) {
            if (e.batched) e.settle = kResettleFrames;
            leave(e, k);
            e.item = item;
            e.stable = 0;
        }
        // Blended meshes are sorted and drawn one by one every frame.
        if (!unchanged || item.translucent) {
            loose.push_back(std::move(item));
            continue;
        }
        if (e.batched) continue;
        if (++e.stable < e.settle) {
            loose.push_back(std::move(item));
            continue;
        }
        e.batched = true;
        e.cell = cellOf(item);
        cells_[e.cell].insert(k);
        dirty_.insert(e.cell);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.seen == frame_) { ++it; continue; }
        leave(it->second, it->first);
        // An object none of whose meshes came this frame is counted afresh if it comes back.
        if (it->first.ordinal == 0) ordinals_.erase(it->first.object);
        it = entries_.erase(it);
    }
    return loose;
}

std::vector<const render::DrawItem*> BatchPlan::members(const CellKey& cell) const {
    std::vector<const render::DrawItem*> out;
    auto it = cells_.find(cell);
    if (it == cells_.end()) return out;
    for (const Key& k : it->second) out.push_back(&entries_.at(k).item);
    return out;
}

std::size_t BatchPlan::batchedCount() const {
    std::size_t n = 0;
    for (const auto& [cell, keys] : cells_) n += keys.size();
    return n;
}

}  // namespace bc::gl

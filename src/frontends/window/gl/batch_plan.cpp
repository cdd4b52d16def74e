#include "frontends/window/gl/batch_plan.h"

#include <algorithm>
#include <cmath>

namespace bc::gl {

namespace {

// The numbers before the names: a mesh that changed has mostly moved.
bool same(const render::DrawItem& a, const render::DrawItem& b) {
    return a.model == b.model && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a && a.emission == b.emission && a.castShadows == b.castShadows &&
           a.translucent == b.translucent && a.mesh == b.mesh && a.surface == b.surface;
}

CellKey cellOf(const render::DrawItem& item) {
    const Vec3 c = Vec3(item.model[3]);
    return {static_cast<int>(std::floor(c.x / kCellSize)), static_cast<int>(std::floor(c.z / kCellSize)), item.castShadows,
            surfaceKind(item.surface)};
}

}  // namespace

BatchPlan::Index::const_iterator BatchPlan::place(const Key& k) const {
    return std::lower_bound(index_.begin(), index_.end(), k, [](const auto& e, const Key& key) { return e.first < key; });
}

std::uint32_t BatchPlan::find(const Key& k) const {
    const auto it = place(k);
    return it != index_.end() && it->first == k ? it->second : kNone;
}

std::uint32_t BatchPlan::add(const Key& k) {
    std::uint32_t s = 0;
    if (free_.empty()) {
        s = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        s = free_.back();
        free_.pop_back();
    }
    slots_[s].key = k;
    ++live_;
    index_.insert(place(k), {k, s});
    return s;
}

// An item's ordinal is the number of its object's meshes that came before it this frame: the
// entries of those, and only those, were seen this frame, and the first of them keeps the count.
std::uint32_t BatchPlan::slotFor(const render::DrawItem& item, std::size_t& cursor) {
    auto ordinalAfter = [&](std::uint32_t first) {
        return first != kNone && slots_[first].seen == frame_ ? slots_[first].count : 0;
    };
    std::uint32_t s = kNone;
    if (cursor < order_.size()) {
        const std::uint32_t p = order_[cursor];
        const Entry& e = slots_[p];
        if (e.key.object == item.object && e.seen != frame_ && e.key.ordinal == ordinalAfter(e.first)) s = p;
    }
    if (s == kNone) {
        const std::uint32_t first = find({item.object, 0});
        const int ordinal = ordinalAfter(first);
        s = ordinal == 0 ? first : find({item.object, ordinal});
        if (s == kNone) {
            s = add({item.object, ordinal});
            slots_[s].first = ordinal == 0 ? s : first;
            return s;
        }
    }
    // Later items are looked for after this one, where they came last frame.
    cursor = slots_[s].at + 1;
    return s;
}

void BatchPlan::leave(Entry& e) {
    if (!e.batched) return;
    e.batched = false;
    auto it = cells_.find(e.cell);
    it->second.erase(e.key);
    if (it->second.empty()) cells_.erase(it);
    dirty_.insert(e.cell);
}

std::vector<render::DrawItem> BatchPlan::sort(std::vector<render::DrawItem> items) {
    ++frame_;
    nextOrder_.clear();
    nextOrder_.reserve(items.size());
    std::size_t cursor = 0, kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        render::DrawItem& item = items[i];
        // The loose items move up in the list they came in, keeping their order.
        auto keepLoose = [&] {
            if (kept != i) items[kept] = std::move(item);
            ++kept;
        };
        const std::uint32_t s = slotFor(item, cursor);
        Entry& e = slots_[s];
        const bool unchanged = e.seen != 0 && same(e.item, item);
        e.seen = frame_;
        e.at = static_cast<std::uint32_t>(nextOrder_.size());
        nextOrder_.push_back(s);
        slots_[e.first].count = e.key.ordinal + 1;
        if (!unchanged) {
            if (e.batched) e.settle = kResettleFrames;
            leave(e);
            e.item = item;
            e.stable = 0;
        }
        // Blended meshes are sorted and drawn one by one every frame.
        if (!unchanged || item.translucent) {
            keepLoose();
            continue;
        }
        if (e.batched) continue;
        if (++e.stable < e.settle) {
            keepLoose();
            continue;
        }
        e.batched = true;
        e.cell = cellOf(item);
        cells_[e.cell].emplace(e.key, s);
        dirty_.insert(e.cell);
    }
    // The meshes that did not come leave their cells and free their slots.
    if (live_ != nextOrder_.size()) {
        for (std::uint32_t s = 0; s < slots_.size(); ++s) {
            Entry& e = slots_[s];
            if (e.seen == 0 || e.seen == frame_) continue;
            leave(e);
            e = Entry{};
            free_.push_back(s);
            --live_;
        }
        std::erase_if(index_, [&](const auto& k) { return slots_[k.second].seen == 0; });
    }
    order_.swap(nextOrder_);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
    return items;
}

std::vector<const render::DrawItem*> BatchPlan::members(const CellKey& cell) const {
    std::vector<const render::DrawItem*> out;
    auto it = cells_.find(cell);
    if (it == cells_.end()) return out;
    for (const auto& [key, slot] : it->second) out.push_back(&slots_[slot].item);
    return out;
}

std::size_t BatchPlan::batchedCount() const {
    std::size_t n = 0;
    for (const auto& [cell, keys] : cells_) n += keys.size();
    return n;
}

}  // namespace bc::gl

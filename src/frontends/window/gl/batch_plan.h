#pragma once
// Which of a frame's meshes go into the static batches: opaque ones that have stood unchanged
// for a few frames, grouped by square cells of the ground and by surface kind. A batched mesh that moves, changes
// colour or goes away leaves its batch, and the cell is rebuilt; one that has moved waits
// longer before it is batched again, so that traffic is not rebuilt into cells every time it
// stops.
#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/render/frame_view.h"
#include "frontends/window/gl/surface_kind.h"

namespace bc::gl {

struct CellKey {
    int x = 0, z = 0;
    bool castsShadows = true;
    SurfaceKind kind = SurfaceKind::Plain;  // each kind has its own program
    auto operator<=>(const CellKey&) const = default;
};

inline constexpr float kCellSize = 64;         // metres
inline constexpr int kSettleFrames = 2;        // unchanged frames before a new mesh is batched
inline constexpr int kResettleFrames = 240;    // ... and before one that has moved is again

class BatchPlan {
public:
    // Keeps the batched items and returns the rest, in their order, to be drawn one by one.
    std::vector<render::DrawItem> sort(std::vector<render::DrawItem> items);
    // The cells whose members changed since the last clearDirty().
    const std::set<CellKey>& dirty() const { return dirty_; }
    void clearDirty() { dirty_.clear(); }
    std::vector<const render::DrawItem*> members(const CellKey& cell) const;
    std::size_t batchedCount() const;

private:
    struct Key {
        ObjectId object = 0;
        int ordinal = 0;  // an object can bring more than one mesh (a gate's posts)
        auto operator<=>(const Key&) const = default;
    };
    // Kept in a slot that stays its own while the mesh comes every frame.
    struct Entry {
        Key key;
        render::DrawItem item;
        int stable = 0;
        int settle = kSettleFrames;
        bool batched = false;
        CellKey cell;
        std::uint64_t seen = 0;   // the last frame it came in; 0 for a free slot
        std::uint32_t first = 0;  // the slot of its object's first mesh
        int count = 0;            // on that first: how many of the object's meshes came in frame `seen`
        std::uint32_t at = 0;     // where it came in that frame's order
    };
    // The slot of this frame's item, by its object and its place among the object's meshes; a
    // new slot for a new mesh. `cursor` is where in last frame's order it is looked for first.
    std::uint32_t slotFor(const render::DrawItem& item, std::size_t& cursor);
    std::uint32_t find(const Key& k) const;  // kNone when there is none
    std::uint32_t add(const Key& k);
    void leave(Entry& e);

    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::vector<Entry> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    // The slots by key, for a mesh that did not come where it came last frame.
    using Index = std::vector<std::pair<Key, std::uint32_t>>;
    Index index_;
    Index::const_iterator place(const Key& k) const;  // where k is or would go
    // The slots in the order their meshes came last frame: the frames of a still city come
    // in the same order, so that most items are found at the next place without a search.
    std::vector<std::uint32_t> order_, nextOrder_;
    std::map<CellKey, std::map<Key, std::uint32_t>> cells_;
    std::set<CellKey> dirty_;
    std::uint64_t frame_ = 0;
};

}  // namespace bc::gl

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
    struct Entry {
        render::DrawItem item;
        int stable = 0;
        int settle = kSettleFrames;
        bool batched = false;
        CellKey cell;
        std::uint64_t seen = 0;
    };
    void leave(Entry& e, const Key& k);

    // How many meshes of each object came so far this frame: kept from frame to frame, so that
    // counting them makes no list of the city's objects every frame.
    struct Ordinal {
        std::uint64_t frame = 0;
        int next = 0;
    };
    std::map<ObjectId, Ordinal> ordinals_;
    std::map<Key, Entry> entries_;
    std::map<CellKey, std::set<Key>> cells_;
    std::set<CellKey> dirty_;
    std::uint64_t frame_ = 0;
};

}  // namespace bc::gl

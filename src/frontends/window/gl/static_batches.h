#pragma once
// The unmoving city on the GPU: one vertex buffer per cell of the ground, in world space,
// with each vertex carrying its material, so that a cell is one draw call. Rebuilt only
// when the batch plan says a cell's members changed.
#include <map>
#include <vector>

#include "frontends/window/gl/batch_plan.h"
#include "frontends/window/gl/surface_kind.h"

namespace bc::gl {

struct GpuCell {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    Vec3 lo{0}, hi{0};  // the world box round its vertices
    bool castsShadows = true;
    SurfaceKind kind = SurfaceKind::Plain;
};

class StaticBatches {
public:
    StaticBatches() = default;
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Batches what has stood still and returns the rest of `items` to draw one by one.
    std::vector<render::DrawItem> update(std::vector<render::DrawItem> items);
    const std::map<CellKey, GpuCell>& cells() const { return cells_; }
    // Rises whenever a cell is rebuilt, so that what is made from the cells can tell it is stale.
    unsigned long generation() const { return generation_; }

private:
    void rebuild(const CellKey& key);

    BatchPlan plan_;
    std::map<CellKey, GpuCell> cells_;
    unsigned long generation_ = 0;
};

}  // namespace bc::gl

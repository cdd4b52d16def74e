#pragma once
// The unmoving city on the GPU, in world space, with each vertex carrying its material. The
// cells of the ground that hold a surface kind share one vertex buffer, so that the visible cells
// of a kind that are lit alike are one draw call; a kind's buffer is uploaded again only when the
// batch plan says one of its cells' members changed.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "frontends/window/gl/batch_plan.h"
#include "frontends/window/gl/surface_kind.h"

namespace bc::gl {

// A cell's share of its kind's buffers.
struct GpuCell {
    unsigned vao = 0;          // its kind's, shared with the kind's other cells
    int indexCount = 0;
    std::size_t firstIndex = 0;  // in the kind's index buffer
    int baseVertex = 0;          // in the kind's vertex buffer
    Vec3 lo{0}, hi{0};  // the world box round its vertices
    bool castsShadows = true;
    SurfaceKind kind = SurfaceKind::Plain;
    std::vector<Mat4> occluders;  // its large solid boxes, as unit boxes placed in the world
};

// Cells drawn by one call: they share a kind's buffers and whatever else the caller set.
class CellDraws {
public:
    void add(const GpuCell& c);
    bool empty() const { return counts_.empty(); }
    // Draws them all and forgets them; returns the indices drawn.
    std::size_t draw();

private:
    unsigned vao_ = 0;
    std::size_t indices_ = 0;
    std::vector<int> counts_, baseVertices_;
    std::vector<const void*> offsets_;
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
    struct Vertices {
        std::vector<float> data;
        std::vector<std::uint32_t> indices;  // from the cell's first vertex
        Vec3 lo{0}, hi{0};
        std::vector<Mat4> occluders;
    };
    struct Buffers {
        unsigned vao = 0, vbo = 0, ibo = 0;
    };
    void rebuild(const CellKey& key);
    void upload(SurfaceKind kind);

    BatchPlan plan_;
    std::map<CellKey, Vertices> built_;
    std::map<CellKey, GpuCell> cells_;
    std::map<SurfaceKind, Buffers> buffers_;
    unsigned long generation_ = 0;
};

}  // namespace bc::gl

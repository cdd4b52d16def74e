/*
 * Merges still items into large vertex buffers, one set for each surface kind, so that many cells
 * can go out in a single draw call. An update sorts the items through the plan, rebuilds the
 * changed cells in main memory, then uploads the kinds they belong to and hands back the items
 * that stay loose. The built cells are kept so that an upload can copy unchanged neighbours
 * without transforming them again.
 */
#include "frontends/window/gl/static_batches.h"

#include <algorithm>
#include <set>

#include "engine/mesh/mesh_library.h"
#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/mesh_cache.h"
#include "frontends/window/gl/vertex_layouts.h"

namespace bc::gl {

namespace {

constexpr float kOccluderSize = 2.5f;  // metres a box must span on every axis to hide what is behind it

}  // namespace

// Keeps only the latest vertex array, so all cells added between two draws must share one, which
// means one surface kind.
void CellDraws::add(const GpuCell& c) {
    vao_ = c.vao;
    counts_.push_back(c.indexCount);
    baseVertices_.push_back(c.baseVertex);
    // GL wants the start in bytes, dressed as a pointer: index 300 becomes 1200.
    offsets_.push_back(reinterpret_cast<const void*>(c.firstIndex * sizeof(std::uint32_t)));
    indices_ += static_cast<std::size_t>(c.indexCount);
}

std::size_t CellDraws::draw() {
    if (counts_.empty()) return 0;
    glBindVertexArray(vao_);
    glMultiDrawElementsBaseVertex(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(),
                                  static_cast<GLsizei>(counts_.size()), baseVertices_.data());
    // Saved before the reset, which empties the list for the next set of cells.
    const std::size_t drawn = indices_;
    counts_.clear();
    baseVertices_.clear();
    offsets_.clear();
    indices_ = 0;
    return drawn;
}

StaticBatches::~StaticBatches() {
    for (auto& [kind, b] : buffers_) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
        glDeleteBuffers(1, &b.ibo);
    }
}

std::vector<render::DrawItem> StaticBatches::update(std::vector<render::DrawItem> items) {
    auto loose = plan_.sort(std::move(items));
    if (plan_.dirty().empty()) return loose;
    ++generation_;
    // A set, so that a kind with several changed cells is uploaded once.
    std::set<SurfaceKind> kinds;
    for (const CellKey& k : plan_.dirty()) {
        rebuild(k);
        kinds.insert(k.kind);
    }
    plan_.clearDirty();
    for (SurfaceKind kind : kinds) upload(kind);
    return loose;
}

void StaticBatches::rebuild(const CellKey& key) {
    const auto members = plan_.members(key);
    // The kind is still uploaded afterwards, which drops the emptied cell from the drawable ones
    // too.
    if (members.empty()) {
        built_.erase(key);
        return;
    }
    Vertices& out = built_[key];
    out.data.clear();
    out.indices.clear();
    out.occluders.clear();
    Vec3 lo{1e30f}, hi{-1e30f};
    for (const render::DrawItem* item : members) {
        const Mesh& m = libraryMesh(item->mesh);
        // The inverse transpose keeps normals upright to their surface under uneven scaling.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item->model)));
        const Vec3 extent{glm::length(Vec3(item->model[0])), glm::length(Vec3(item->model[1])), glm::length(Vec3(item->model[2]))};
        // Indices count from the cell's own first vertex; the draw adds the cell's place in the
        // shared buffer.
        const auto base = static_cast<std::uint32_t>(out.data.size() / kCellFloats);
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            const Vec3 p = m.positions[i], ln = i < m.normals.size() ? m.normals[i] : Vec3{0, 1, 0};
            const Vec3 w = Vec3(item->model * glm::vec4(p, 1)), n = normalMatrix * ln;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
            const Color& c = item->color;
            // These 20 floats must match kCellFloats and the order that setCellAttributes
            // declares.
            out.data.insert(out.data.end(), {w.x, w.y, w.z, n.x, n.y, n.z, p.x, p.y, p.z, ln.x, ln.y, ln.z, c.r, c.g, c.b, c.a,
                                             extent.x, extent.y, extent.z, item->emission});
        }
        // A mirroring transform turns the winding over: turn it back, so that the fronts face out.
        const bool mirrored = glm::determinant(glm::mat3(item->model)) < 0;
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            out.indices.insert(out.indices.end(), {base + a, base + (mirrored ? c : b), base + (mirrored ? b : c)});
        }
        // The thinnest axis decides: a box of 10 by 12 by 2 metres is not an occluder.
        if (item->mesh == "box" && !item->translucent && std::min({extent.x, extent.y, extent.z}) >= kOccluderSize)
            out.occluders.push_back(item->model);
    }
    out.lo = lo;
    out.hi = hi;
}

// Lays the kind's cells end to end and replaces both buffers whole. If the first cell has 100
// vertices, the second gets base vertex 100 and its indices stay as built.
void StaticBatches::upload(SurfaceKind kind) {
    for (auto it = cells_.begin(); it != cells_.end();) it = it->first.kind == kind ? cells_.erase(it) : std::next(it);
    std::vector<float> data;
    std::vector<std::uint32_t> indices;
    Buffers& b = buffers_[kind];
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
    }
    for (const auto& [key, v] : built_) {
        if (key.kind != kind) continue;
        GpuCell& c = cells_[key];
        c.vao = b.vao;
        c.indexCount = static_cast<int>(v.indices.size());
        c.firstIndex = indices.size();
        c.baseVertex = static_cast<int>(data.size() / kCellFloats);
        c.lo = v.lo;
        c.hi = v.hi;
        c.castsShadows = key.castsShadows;
        c.kind = kind;
        c.occluders = v.occluders;
        data.insert(data.end(), v.data.begin(), v.data.end());
        indices.insert(indices.end(), v.indices.begin(), v.indices.end());
    }
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
    // Attribute pointers capture the array buffer bound at this moment, so the binding must come
    // first.
    setCellAttributes();
    // The index buffer's binding belongs to the vertex array, so it is made while that is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(std::uint32_t), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

}  // namespace bc::gl

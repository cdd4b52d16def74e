#include "frontends/window/gl/static_batches.h"

#include <algorithm>

#include "engine/mesh/mesh_library.h"
#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/mesh_cache.h"
#include "frontends/window/gl/shaders.h"

namespace bc::gl {

namespace {

constexpr int kFloats = 20;  // position, normal, local, local normal, colour, extent, emission

void release(GpuCell& c) {
    glDeleteVertexArrays(1, &c.vao);
    glDeleteBuffers(1, &c.vbo);
    glDeleteBuffers(1, &c.ibo);
}

}  // namespace

StaticBatches::~StaticBatches() {
    for (auto& [key, c] : cells_) release(c);
}

std::vector<render::DrawItem> StaticBatches::update(std::vector<render::DrawItem> items) {
    auto loose = plan_.sort(std::move(items));
    if (!plan_.dirty().empty()) ++generation_;
    for (const CellKey& k : plan_.dirty()) rebuild(k);
    plan_.clearDirty();
    return loose;
}

void StaticBatches::rebuild(const CellKey& key) {
    const auto members = plan_.members(key);
    auto it = cells_.find(key);
    if (members.empty()) {
        if (it != cells_.end()) {
            release(it->second);
            cells_.erase(it);
        }
        return;
    }
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    Vec3 lo{1e30f}, hi{-1e30f};
    for (const render::DrawItem* item : members) {
        const Mesh& m = libraryMesh(item->mesh);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item->model)));
        const Vec3 extent{glm::length(Vec3(item->model[0])), glm::length(Vec3(item->model[1])), glm::length(Vec3(item->model[2]))};
        const auto base = static_cast<std::uint32_t>(v.size() / kFloats);
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            const Vec3 p = m.positions[i], ln = i < m.normals.size() ? m.normals[i] : Vec3{0, 1, 0};
            const Vec3 w = Vec3(item->model * glm::vec4(p, 1)), n = normalMatrix * ln;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
            const Color& c = item->color;
            v.insert(v.end(), {w.x, w.y, w.z, n.x, n.y, n.z, p.x, p.y, p.z, ln.x, ln.y, ln.z, c.r, c.g, c.b, c.a,
                               extent.x, extent.y, extent.z, item->emission});
        }
        for (std::uint32_t i : m.indices) idx.push_back(base + i);
    }
    GpuCell& c = cells_[key];
    if (!c.vao) {
        glGenVertexArrays(1, &c.vao);
        glGenBuffers(1, &c.vbo);
        glGenBuffers(1, &c.ibo);
    }
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(kFloats * sizeof(float));
    const struct { unsigned slot; int size, offset; } layout[] = {
        {kPosition, 3, 0}, {kNormal, 3, 3}, {kLocal, 3, 6}, {kLocalNormal, 3, 9}, {kColor, 4, 12}, {kExtent, 3, 16}, {kEmission, 1, 19},
    };
    for (const auto& a : layout) {
        glEnableVertexAttribArray(a.slot);
        glVertexAttribPointer(a.slot, a.size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset * sizeof(float)));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(std::uint32_t), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    c.indexCount = static_cast<int>(idx.size());
    c.lo = lo;
    c.hi = hi;
    c.castsShadows = key.castsShadows;
    c.kind = key.kind;
}

}  // namespace bc::gl

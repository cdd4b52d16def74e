/*
 * Uploads library meshes to the GPU and keeps them by name until the cache is destroyed. get()
 * answers from its map when it can; otherwise it interleaves the positions and normals that
 * libraryMesh() gives and fills a vertex array with its two buffers. The destructor calls OpenGL
 * too, so the context must still be current then.
 */
#include "frontends/window/gl/mesh_cache.h"

#include <cstdio>
#include <set>
#include <vector>

#include "engine/mesh/mesh_library.h"
#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/vertex_layouts.h"

namespace bc::gl {

const Mesh& libraryMesh(const std::string& name) {
    if (const Mesh* m = MeshLibrary::instance().find(name)) return *m;
    static std::set<std::string> warned;
    if (warned.insert(name).second) std::fprintf(stderr, "bikechase: no mesh named '%s'; drawing a box\n", name.c_str());
    return *MeshLibrary::instance().find("box");
}

MeshCache::~MeshCache() {
    for (auto& [name, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
}

const GpuMesh& MeshCache::get(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second;
    const Mesh& g = libraryMesh(name);
    std::vector<float> interleaved;
    interleaved.reserve(g.positions.size() * kMeshFloats);
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        // A vertex without a normal gets straight up, so each one still fills six floats.
        const Vec3 p = g.positions[i], n = i < g.normals.size() ? g.normals[i] : Vec3{0, 1, 0};
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, interleaved.size() * sizeof(float), interleaved.data(), GL_STATIC_DRAW);
    setMeshAttributes();
    // The vertex array records this binding, so the index buffer is bound before the array is
    // released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, g.indices.size() * sizeof(std::uint32_t), g.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(g.indices.size());
    return meshes_.emplace(name, m).first->second;
}

}  // namespace bc::gl

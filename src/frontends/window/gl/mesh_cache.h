#pragma once
// The mesh library's meshes on the GPU, uploaded once each on first use.
#include <map>
#include <string>

namespace bc {
struct Mesh;
}

namespace bc::gl {

struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
};

// The library's mesh by name, or its box (with a warning, once) for a name it does not know.
const Mesh& libraryMesh(const std::string& name);

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    const GpuMesh& get(const std::string& name);

private:
    std::map<std::string, GpuMesh> meshes_;
};

}  // namespace bc::gl

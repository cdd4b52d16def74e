#pragma once
// Triangle meshes by name, shared by the physics (mesh colliders, the navigation mesh) and the
// renderer. Objects scale them with their transform's scale.
//
// Built-in shapes, all in the object's local frame:
//   "box"      unit cube centred at the origin
//   "ramp"     unit wedge: x -0.5..0.5, bottom at y 0, rising along +z from y 0 at z -0.5 to
//              y 1 at z +0.5 (the high end is a vertical face)
//   "cylinder" unit diameter and unit length, axis along x (wheels), centred
//   "sphere"   unit diameter, centred
//   "capsule"  unit diameter, total height 2 along y, centred (the default capsule collider)
//   "cone"     base of unit diameter at y -0.5, apex at y +0.5
//   "grid:N"   unit square in x/z at y 0, centred, N x N cells (2 N N triangles), N 1..1024
//   "cylinder:N", "sphere:N"  the same with N segments round (3..64, 4..64; the built-in
//              ones have 24): coarser ones for the many small props of a city
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace bc {

struct Mesh {
    std::vector<Vec3> positions, normals;
    std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise seen from outside

    std::size_t triangleCount() const { return indices.size() / 3; }
};

class MeshLibrary {
public:
    static MeshLibrary& instance();

    // Null for a name it does not know, a malformed "grid:N" and a path.
    const Mesh* find(const std::string& name);
    // Adds or replaces a mesh. Meshes already handed out stay valid until replaced.
    void add(const std::string& name, Mesh mesh);

private:
    MeshLibrary() = default;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Mesh>> meshes_;
    std::vector<std::shared_ptr<const Mesh>> replaced_;  // kept so that old pointers stay valid
};

// The built-in shapes, for tests and for callers that want a fresh copy.
Mesh makeBoxMesh();
Mesh makeRampMesh();
Mesh makeCylinderMesh(int segments = 24);
Mesh makeSphereMesh(int rings = 12, int segments = 24);
Mesh makeCapsuleMesh(int rings = 6, int segments = 24);
Mesh makeConeMesh(int segments = 24);
Mesh makeGridMesh(int n);

}  // namespace bc

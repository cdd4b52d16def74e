#pragma once
// Triangle meshes by name for drawing. Until the engine's mesh library serves them, a few
// shapes are made here: "box" (unit cube), "sphere" (unit diameter), "cylinder" (unit
// diameter and length, along x). Unknown names draw as a box.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace bc::render {

struct MeshGeometry {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::uint32_t> indices;
};

// Null for a name it does not know.
const MeshGeometry* findMesh(const std::string& name);

}  // namespace bc::render

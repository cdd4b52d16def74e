/*
 * Builds three unit shapes as indexed triangle lists and hands them out by name. The builders fill
 * positions and normals in step, so one index serves both, and a point is repeated wherever its
 * normal must differ. findMesh runs them on its first call; later calls only look up the result.
 */
#include "engine/render/meshes.h"

#include <cmath>
#include <map>
#include <memory>

namespace bc::render {

namespace {

MeshGeometry makeBox() {
    MeshGeometry m;
    const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& normal : n) {
        // The helper axis must not be parallel to the normal, or the cross product would be zero:
        // x serves the two y faces, y the other four.
        const Vec3 a = std::fabs(normal.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 b = glm::cross(normal, a);
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (auto [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            m.positions.push_back(0.5f * (normal + a * float(u) + b * float(v)));
            m.normals.push_back(normal);
        }
        // The second face has base 4 and so gives the triangles 4, 5, 6 and 4, 6, 7.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    }
    return m;
}

MeshGeometry makeSphere(int rings = 12, int segments = 18) {
    MeshGeometry m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = float(M_PI) * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const float th = 2 * float(M_PI) * s / segments;
            const Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
            m.positions.push_back(n * 0.5f);
            m.normals.push_back(n);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // A ring holds segments + 1 points, its first repeated at the end so that no index has
            // to wrap. With 18 segments, ring 1 starts at a = 19 and the point below it is b = 38.
            const std::uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
            for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
    return m;
}

MeshGeometry makeCylinderX(int segments = 20) {
    MeshGeometry m;
    for (int s = 0; s <= segments; ++s) {
        const float th = 2 * float(M_PI) * s / segments;
        const Vec3 n{0, std::cos(th), std::sin(th)};
        for (float x : {-0.5f, 0.5f}) {
            m.positions.push_back(Vec3{x, 0, 0} + n * 0.5f);
            m.normals.push_back(n);
        }
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = 2 * s;
        for (std::uint32_t i : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) m.indices.push_back(i);
    }
    for (float x : {-0.5f, 0.5f}) {
        // The caps need rim points of their own, as their normals lie along x and not outwards
        // like those of the side.
        const auto centre = static_cast<std::uint32_t>(m.positions.size());
        m.positions.push_back({x, 0, 0});
        m.normals.push_back({x * 2, 0, 0});
        for (int s = 0; s <= segments; ++s) {
            const float th = 2 * float(M_PI) * s / segments;
            m.positions.push_back(Vec3{x, 0.5f * std::cos(th), 0.5f * std::sin(th)});
            m.normals.push_back({x * 2, 0, 0});
        }
        for (int s = 0; s < segments; ++s)
            for (std::uint32_t i : {centre, centre + 1 + s, centre + 2 + s}) m.indices.push_back(i);
    }
    return m;
}

}  // namespace

const MeshGeometry* findMesh(const std::string& name) {
    // Nothing changes the map once it is built, so a returned pointer stays good while the program
    // runs.
    static const std::map<std::string, MeshGeometry> meshes = {
        {"box", makeBox()}, {"sphere", makeSphere()}, {"cylinder", makeCylinderX()}};
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : &it->second;
}

}  // namespace bc::render

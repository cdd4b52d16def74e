/*
 * Generates the built-in triangle shapes and hands out meshes by name, making a built-in one on
 * its first request and keeping it. The shape makers store vertices with outward normals first and
 * join them afterwards, because addTriangle reads both to drop empty triangles and to choose the
 * winding. One mutex guards the map that find and add share.
 */
#include "engine/mesh/mesh_library.h"

#include <charconv>
#include <cmath>

#include "engine/assets/asset_name.h"

namespace bc {
namespace {

constexpr float kPi = 3.14159265358979f;

// The whole number in [lo, hi] that `name` holds after `prefix`, as in "grid:16".
bool countAfter(const std::string& name, std::string_view prefix, int lo, int hi, int& n) {
    if (name.rfind(prefix, 0) != 0) return false;
    const char* b = name.data() + prefix.size();
    const char* e = name.data() + name.size();
    auto [p, ec] = std::from_chars(b, e, n);
    // The digits must run to the end of the name: "grid:16x" stops at the x and "grid:" has no
    // digits, so both fail. "grid:2000" parses but is over 1024; n is then changed although the
    // result is false.
    return ec == std::errc() && p == e && b != e && n >= lo && n <= hi;
}

std::uint32_t addVertex(Mesh& m, Vec3 p, Vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(glm::normalize(n));
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3 cr = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // cr is twice the triangle's area long, so this drops areas below about 5e-8. The finest grid,
    // 1024 cells a side, has a squared length near 9e-13 and stays.
    if (glm::dot(cr, cr) < 1e-14f) return;  // the poles of a sphere grid
    // Outward is where the vertex normals point; wind every triangle counter-clockwise from there.
    const Vec3 out = m.normals[a] + m.normals[b] + m.normals[c];
    // Callers may therefore pass corners in either turning direction, but the normals must be
    // right.
    if (glm::dot(cr, out) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat face with its own four vertices, corners in cyclic order.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto i = addVertex(m, a, n), j = addVertex(m, b, n), k = addVertex(m, c, n), l = addVertex(m, d, n);
    // Both triangles share the diagonal a-c; corners out of cyclic order would make them overlap.
    addTriangle(m, i, j, k);
    addTriangle(m, i, k, l);
}

// Rows of vertices joined by quads; row r, column s at r * (cols + 1) + s from `first`.
void joinRows(Mesh& m, std::uint32_t first, int rows, int cols) {
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < cols; ++s) {
            // A row holds cols + 1 vertices: with 24 columns, the vertex above index 0 is 25.
            const std::uint32_t a = first + r * (cols + 1) + s, b = a + 1;
            const std::uint32_t c = a + (cols + 1), d = c + 1;
            addTriangle(m, a, b, d);
            addTriangle(m, a, d, c);
        }
}

// A round body about y: latitudes from -90 to 90 degrees; the upper half is lifted by `lift`,
// the lower half lowered by it (a capsule's cylinder), with the equator row doubled.
Mesh makeRound(int halfRings, int segments, float lift) {
    Mesh m;
    const std::uint32_t first = 0;
    int rows = 0;
    auto ring = [&](float lat, float dy) {
        // The last vertex repeats the first one's place, so joinRows needs no wrap-around at the
        // seam.
        for (int s = 0; s <= segments; ++s) {
            const float lon = 2 * kPi * s / segments;
            const Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            addVertex(m, n * 0.5f + Vec3(0, dy, 0), n);
        }
        ++rows;
    };
    for (int r = 0; r <= halfRings; ++r) ring(-kPi / 2 + (kPi / 2) * r / halfRings, -lift);
    // The lower equator sits at -lift and this one at +lift; joining them makes the cylinder wall.
    // Without lift the two rows would coincide and give only empty triangles.
    if (lift > 0) ring(0, lift);
    for (int r = 1; r <= halfRings; ++r) ring((kPi / 2) * r / halfRings, lift);
    // With 6 half rings a sphere has 13 rows and 12 bands, a capsule 14 rows and 13 bands.
    joinRows(m, first, rows - 1, segments);
    return m;
}

}  // namespace

Mesh makeBoxMesh() {
    Mesh m;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            // u and v are the half edges along the other two axes, and c is the centre of the
            // face.
            const Vec3 n = axes[a] * sign, u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
            const Vec3 c = n * 0.5f;
            addQuad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return m;
}

Mesh makeRampMesh() {
    Mesh m;
    const Vec3 b0{-0.5f, 0, -0.5f}, b1{0.5f, 0, -0.5f}, b2{0.5f, 0, 0.5f}, b3{-0.5f, 0, 0.5f};
    const Vec3 t0{-0.5f, 1, 0.5f}, t1{0.5f, 1, 0.5f};
    addQuad(m, b0, b1, b2, b3, {0, -1, 0});
    addQuad(m, b3, b2, t1, t0, {0, 0, 1});
    addQuad(m, b0, b1, t1, t0, {0, 1, -1});
    for (float x : {-0.5f, 0.5f}) {
        const Vec3 n{x * 2, 0, 0};
        // The three addVertex calls may run in any order; each returns its own index, so the
        // triangle is right regardless.
        addTriangle(m, addVertex(m, {x, 0, -0.5f}, n), addVertex(m, {x, 0, 0.5f}, n), addVertex(m, {x, 1, 0.5f}, n));
    }
    return m;
}

Mesh makeCylinderMesh(int segments) {
    Mesh m;
    for (float x : {-0.5f, 0.5f})
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * s / segments;
            const Vec3 n{0, std::cos(a), std::sin(a)};
            addVertex(m, Vec3(x, 0, 0) + n * 0.5f, n);
        }
    joinRows(m, 0, 1, segments);
    // The caps get vertices of their own, since their normals point along x while those of the
    // side point outward from the axis.
    for (float x : {-0.5f, 0.5f}) {
        const Vec3 n{x * 2, 0, 0};
        const auto centre = addVertex(m, {x, 0, 0}, n);
        const auto first = static_cast<std::uint32_t>(m.positions.size());
        for (int s = 0; s < segments; ++s) {
            const float a = 2 * kPi * s / segments;
            addVertex(m, {x, 0.5f * std::cos(a), 0.5f * std::sin(a)}, n);
        }
        // The cap's circle does not repeat its first vertex, so the last triangle wraps back to
        // it.
        for (int s = 0; s < segments; ++s) addTriangle(m, centre, first + s, first + (s + 1) % segments);
    }
    return m;
}

// Needs at least 2 rings, as zero half rings would divide zero by zero. "sphere:4" passes 2 and
// gets one half ring: two poles and an equator.
Mesh makeSphereMesh(int rings, int segments) { return makeRound(rings / 2, segments, 0); }

// Here rings counts one hemisphere. The poles lie at 0.5 + 0.5 = 1 from the centre, which gives
// the height of 2.
Mesh makeCapsuleMesh(int rings, int segments) { return makeRound(rings, segments, 0.5f); }

Mesh makeConeMesh(int segments) {
    Mesh m;
    const Vec3 apex{0, 0.5f, 0};
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments, am = (a0 + a1) / 2;
        // The side runs 0.5 inward over a height of 1, so its normal rises 0.5 for each 1 outward.
        auto side = [](float a) { return Vec3(std::cos(a), 0.5f, std::sin(a)); };
        const auto i = addVertex(m, {0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)}, side(a0));
        const auto j = addVertex(m, {0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)}, side(a1));
        // Each segment has its own apex vertex, because the normal there differs from side to
        // side.
        addTriangle(m, i, j, addVertex(m, apex, side(am)));
    }
    const Vec3 down{0, -1, 0};
    const auto centre = addVertex(m, {0, -0.5f, 0}, down);
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (int s = 0; s < segments; ++s) {
        const float a = 2 * kPi * s / segments;
        addVertex(m, {0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a)}, down);
    }
    for (int s = 0; s < segments; ++s) addTriangle(m, centre, first + s, first + (s + 1) % segments);
    return m;
}

Mesh makeGridMesh(int n) {
    Mesh m;
    // n must be at least 1. For n = 2 the coordinates are -0.5, 0 and 0.5: 9 vertices and 8
    // triangles.
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            addVertex(m, {-0.5f + static_cast<float>(c) / n, 0, -0.5f + static_cast<float>(r) / n}, {0, 1, 0});
    joinRows(m, 0, n, n);
    return m;
}

MeshLibrary& MeshLibrary::instance() {
    static MeshLibrary library;
    return library;
}

const Mesh* MeshLibrary::find(const std::string& name) {
    if (!assetNameProblem(name).empty()) return nullptr;
    // Held while the shape is made, so two threads asking for the same name cannot both build it.
    std::lock_guard lock(mutex_);
    // Looked up before the built-in names, so a mesh added as "box" takes the place of the
    // built-in one.
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    Mesh made;
    int n = 0;
    if (name == "box") made = makeBoxMesh();
    else if (name == "ramp") made = makeRampMesh();
    else if (name == "cylinder") made = makeCylinderMesh();
    else if (name == "sphere") made = makeSphereMesh();
    else if (name == "capsule") made = makeCapsuleMesh();
    else if (name == "cone") made = makeConeMesh();
    else if (countAfter(name, "grid:", 1, 1024, n)) made = makeGridMesh(n);
    else if (countAfter(name, "cylinder:", 3, 64, n)) made = makeCylinderMesh(n);
    else if (countAfter(name, "sphere:", 4, 64, n)) made = makeSphereMesh(n / 2, n);
    else return nullptr;
    // The entry is made only once a shape exists, so unknown names leave no null entry behind.
    auto& slot = meshes_[name];
    slot = std::make_shared<const Mesh>(std::move(made));
    return slot.get();
}

void MeshLibrary::add(const std::string& name, Mesh mesh) {
    std::lock_guard lock(mutex_);
    auto& slot = meshes_[name];
    // Keeps the old mesh alive for pointers that find gave out; a new name has an empty slot and
    // nothing to keep.
    if (slot) replaced_.push_back(slot);
    slot = std::make_shared<const Mesh>(std::move(mesh));
}

}  // namespace bc

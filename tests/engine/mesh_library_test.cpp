/*
 * Checks the meshes that MeshLibrary returns for a name, both the built-in solids and grids and
 * those added at run time. The helpers work on the bare position and index arrays, so winding,
 * closedness and extent are judged without drawing anything. The tests go through the one shared
 * library instance, so a mesh that one test adds stays there for whatever runs after it in the
 * same process.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/mesh/mesh_library.h"

using namespace bc;

namespace {

// Volume by the divergence theorem: positive when every triangle faces outwards.
float signedVolume(const Mesh& m) {
    float v = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // Each triangle spans a tetrahedron with the origin, of volume a·(b×c)/6. The parts
        // outside the solid cancel, wherever the origin lies, but only if the mesh is closed.
        v += glm::dot(a, glm::cross(b, c)) / 6;
    }
    return v;
}

// Closed when every edge, matched by position, is used once in each direction.
bool closed(const Mesh& m) {
    // Rounds to a ten-thousandth of a unit, so corners stored several times with different normals
    // count as one point: 0.5 and 0.50001 both become 5000.
    auto key = [](Vec3 p) { return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)); };
    std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const auto a = key(m.positions[m.indices[i + e]]), b = key(m.positions[m.indices[i + (e + 1) % 3]]);
            ++edges[{a, b}];
        }
    // An edge without its reverse borders a hole; one used twice in the same direction means a
    // flipped or doubled triangle. The count test comes before at(), which would throw for a
    // missing reverse.
    for (auto& [e, n] : edges)
        if (n != 1 || edges.count({e.second, e.first}) == 0 || edges.at({e.second, e.first}) != 1) return false;
    return true;
}

void bounds(const Mesh& m, Vec3& lo, Vec3& hi) {
    // Starting from a real vertex keeps the origin out of the box; the mesh must have at least
    // one.
    lo = hi = m.positions.front();
    for (Vec3 p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
}

}  // namespace

TEST(MeshLibrary, BuiltInSolidsAreClosedFaceOutwardsAndHaveTheirSize) {
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        // The tolerance is a fraction of the volume: 0.02 lets the cylinder's 0.785 be off by
        // about 0.016.
        float volume, tolerance;
        Vec3 lo, hi;
    } cases[] = {
        {"box", 1, 1e-4f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"ramp", 0.5f, 1e-4f, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
        {"cylinder", pi * 0.25f, 0.02f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", pi / 6, 0.03f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", pi * 0.25f + pi / 6, 0.03f, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", pi * 0.25f / 3, 0.02f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        // Coarse ones lose volume to their flat sides: an octagon keeps 0.9 of its circle.
        {"cylinder:8", pi * 0.25f * 0.9f, 0.01f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere:12", pi / 6 * 0.85f, 0.05f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh* m = MeshLibrary::instance().find(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->positions.size(), m->normals.size());
        EXPECT_EQ(m->indices.size() % 3, 0u);
        EXPECT_TRUE(closed(*m));
        EXPECT_NEAR(signedVolume(*m), c.volume, c.volume * c.tolerance);
        Vec3 lo, hi;
        bounds(*m, lo, hi);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], c.lo[a], 1e-3f) << a;
            EXPECT_NEAR(hi[a], c.hi[a], 1e-3f) << a;
        }
    }
}

TEST(MeshLibrary, RampRisesAlongForwardAndCylinderLiesAlongX) {
    const Mesh& ramp = *MeshLibrary::instance().find("ramp");
    for (Vec3 p : ramp.positions)
        if (p.y > 0.99f) {
            EXPECT_NEAR(p.z, 0.5f, 1e-5f);  // the high edge is at the front
        }
    const Mesh& cyl = *MeshLibrary::instance().find("cylinder");
    for (std::size_t i = 0; i < cyl.positions.size(); ++i) {
        const Vec3 p = cyl.positions[i], n = cyl.normals[i];
        // Side normals have no x part, while those of the end caps point along x and are skipped.
        // A squared distance of 0.5 * 0.5 from the x axis then proves which way it lies.
        if (std::fabs(n.x) < 1e-4f) {
            EXPECT_NEAR(p.y * p.y + p.z * p.z, 0.25f, 1e-4f);  // the round side
        }
    }
}

TEST(MeshLibrary, CoarseRoundShapesHaveTheSegmentsTheirNameGives) {
    EXPECT_EQ(MeshLibrary::instance().find("cylinder:8")->triangleCount(), 8u * 4);
    EXPECT_EQ(MeshLibrary::instance().find("cylinder")->triangleCount(), 24u * 4);
    EXPECT_LT(MeshLibrary::instance().find("sphere:12")->triangleCount(), MeshLibrary::instance().find("sphere")->triangleCount() / 3);
}

TEST(MeshLibrary, GridsHaveTwoTrianglesPerCellFacingUp) {
    for (int n : {1, 3, 50}) {
        const Mesh* m = MeshLibrary::instance().find("grid:" + std::to_string(n));
        ASSERT_NE(m, nullptr) << n;
        EXPECT_EQ(m->triangleCount(), static_cast<std::size_t>(2 * n * n));
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], c = m->positions[m->indices[i + 2]];
            // The y part is positive only if a, b, c wind to face up; a triangle without area
            // gives 0 and fails too.
            ASSERT_GT(glm::cross(b - a, c - a).y, 0);
        }
        Vec3 lo, hi;
        bounds(*m, lo, hi);
        // Compared exactly: the border has to land on 0.5 even for 3 cells, whose width has no
        // exact float.
        EXPECT_EQ(lo, Vec3(-0.5f, 0, -0.5f));
        EXPECT_EQ(hi, Vec3(0.5f, 0, 0.5f));
    }
}

TEST(MeshLibrary, UnknownAndMalformedNamesFindNothing) {
    // A number must be the whole rest of the name, so "grid:3x" and "sphere:8.5" are refused, not
    // read as 3 and 8.
    for (const char* name : {"", "tree", "grid:", "grid:0", "grid:-2", "grid:3x", "grid:99999", "cylinder:2", "cylinder:65",
                             "cylinder:", "sphere:3", "sphere:8.5", "Box", "a/b", "..", "../box"})
        EXPECT_EQ(MeshLibrary::instance().find(name), nullptr) << name;
    // A name that is a path finds nothing, even one added under it.
    MeshLibrary::instance().add("meshes/rock", makeBoxMesh());
    EXPECT_EQ(MeshLibrary::instance().find("meshes/rock"), nullptr);
}

TEST(MeshLibrary, AddedMeshesReplaceOlderOnesWithoutInvalidatingThem) {
    Mesh tri;
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    tri.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    tri.indices = {0, 2, 1};
    MeshLibrary::instance().add("test-triangle", tri);
    const Mesh* first = MeshLibrary::instance().find("test-triangle");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->triangleCount(), 1u);
    // The second triangle tells the two versions apart. As tri changes here, the first mesh can
    // only keep its count of 1 if the library holds its own copy.
    tri.indices.insert(tri.indices.end(), {0, 1, 2});
    MeshLibrary::instance().add("test-triangle", tri);
    EXPECT_EQ(MeshLibrary::instance().find("test-triangle")->triangleCount(), 2u);
    EXPECT_EQ(first->triangleCount(), 1u);  // still readable
}

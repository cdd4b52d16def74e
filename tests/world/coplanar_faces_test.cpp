// No two faces of the shipped scenes lie on one plane where they overlap: such pairs flicker
// in stripes as the depth buffer picks one or the other. Faces are gathered from every mesh in
// the scene (and each gate's glowing volume) as the renderer sees them, in world space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/mesh/mesh_library.h"
#include "world/world_fixture.h"

namespace bc::test {
namespace {

// An axis-aligned face: the plane `at` across `axis`, the rectangle it covers on the other two.
struct Face {
    int axis;
    float at;
    float u0, u1, v0, v1;
    std::string owner;
};

struct Shape {
    std::string mesh;
    Mat4 world;
    std::string owner;
};

// The faces of a mesh whose normals run along an axis; triangles of one plane merge into the
// rectangle that bounds them (exact for boxes and ramps, a little larger for round caps).
void facesOf(const Shape& s, std::vector<Face>& out) {
    const Mesh* mesh = MeshLibrary::instance().find(s.mesh);
    ASSERT_NE(mesh, nullptr) << s.owner << ": mesh '" << s.mesh << "'";
    std::map<std::pair<int, long long>, Face> planes;
    for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = Vec3(s.world * glm::vec4(mesh->positions[mesh->indices[t + static_cast<std::size_t>(k)]], 1));
        const Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        const float len = glm::length(n);
        if (len < 1e-9f) continue;
        int axis = -1;
        for (int a = 0; a < 3; ++a)
            if (std::fabs(n[a]) > 0.99999f * len) axis = a;
        if (axis < 0) continue;
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        const auto key = std::make_pair(axis, std::llround(static_cast<double>(p[0][axis]) * 1e4));
        auto [it, fresh] = planes.try_emplace(key, Face{axis, p[0][axis], p[0][ua], p[0][ua], p[0][va], p[0][va], s.owner});
        Face& f = it->second;
        for (const Vec3& q : p) {
            f.u0 = std::min(f.u0, q[ua]), f.u1 = std::max(f.u1, q[ua]);
            f.v0 = std::min(f.v0, q[va]), f.v1 = std::max(f.v1, q[va]);
        }
    }
    for (auto& [key, f] : planes) out.push_back(f);
}

// Pairs of faces of different shapes closer than 5 mm across their plane that overlap by more
// than a millimetre each way; touching edges are fine.
std::vector<std::string> coplanarPairs(const std::vector<Shape>& shapes) {
    constexpr float kPlane = 0.005f, kOverlap = 0.001f;
    std::vector<Face> faces;
    for (const Shape& s : shapes) facesOf(s, faces);
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.axis != b.axis ? a.axis < b.axis : a.at < b.at; });
    std::vector<std::string> found;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size() && faces[j].axis == faces[i].axis && faces[j].at - faces[i].at < kPlane; ++j) {
            const Face &a = faces[i], &b = faces[j];
            if (a.owner == b.owner) continue;
            const float du = std::min(a.u1, b.u1) - std::max(a.u0, b.u0), dv = std::min(a.v1, b.v1) - std::max(a.v0, b.v0);
            if (du > kOverlap && dv > kOverlap)
                found.push_back(a.owner + " and " + b.owner + " on " + "xyz"[a.axis] + " = " + std::to_string(a.at));
        }
    return found;
}

Mat4 boxAt(Vec3 center, Vec3 size) { return glm::scale(glm::translate(Mat4(1.0f), center), size); }

// A full path, so that the report tells which of many alike parts it means.
std::string pathOf(const GameObject& o) {
    std::string p = o.name();
    for (const GameObject* g = o.transform().parent(); g; g = g->transform().parent()) p = g->name() + "/" + p;
    return p;
}

std::vector<Shape> shapesOf(Engine& e) {
    std::vector<Shape> out;
    for (GameObject* o : e.objects()) {
        const Mat4 world = o->transform().localToWorld();
        for (const MeshRenderer* m : o->getComponents<MeshRenderer>()) out.push_back({m->mesh, world, pathOf(*o)});
        if (o->getComponent<GateOutline>())
            if (const auto* box = o->getComponent<BoxCollider>())
                out.push_back({"box", world * boxAt(box->center, box->size), pathOf(*o) + " (volume)"});
    }
    return out;
}

TEST(CoplanarFaces, TheCheckFindsSharedFacesAndPassesOffsetOnes) {
    struct Case {
        const char* what;
        Vec3 second, size;
        bool found;
    };
    const Case cases[] = {
        {"side by side, touching", {1, 0, 0}, {1, 1, 1}, true},
        {"stacked, touching", {0, 1, 0}, {1, 1, 1}, true},
        {"tops level, one inside the other", {0, -0.2f, 0}, {0.6f, 0.6f, 0.6f}, true},
        {"level beside each other, apart", {1.2f, 0, 0}, {1, 1, 1}, false},
        {"meeting at an edge only", {1, 1, 0}, {1, 1, 1}, false},
        {"one reaching into the other", {0.9f, 0.05f, 0.05f}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        const std::vector<Shape> shapes{{"box", boxAt({0, 0, 0}, {1, 1, 1}), "A"}, {"box", boxAt(c.second, c.size), "B"}};
        EXPECT_EQ(!coplanarPairs(shapes).empty(), c.found) << c.what;
    }
}

TEST(CoplanarFaces, NoneInTheShippedScenes) {
    World w;
    w.engine.loadSceneNow("Main Menu");
    for (const std::string& pair : coplanarPairs(shapesOf(w.engine))) ADD_FAILURE() << "Main Menu: " << pair;
    w.startLevel(16);
    w.frame();
    ASSERT_NE(w.engine.findByName("City"), nullptr) << "the city is in the scene";
    const std::vector<Shape> shapes = shapesOf(w.engine);
    int shown = 0;
    const std::vector<std::string> pairs = coplanarPairs(shapes);
    for (const std::string& pair : pairs)
        if (shown++ < 40) ADD_FAILURE() << "Game Play: " << pair;
    EXPECT_TRUE(pairs.empty()) << pairs.size() << " pairs of faces share a plane";
}

}  // namespace
}  // namespace bc::test

// Navigation mesh tiles with an index past its array: Detour would read or write out of bounds
// on each, so the check before it must refuse every one, naming what is wrong.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cstring>
#include <functional>

#include "engine/navigation/navmesh_builder.h"
#include "engine/navigation/navmesh_tile.h"

using namespace bc;

namespace {

// A 20 m square with a block in the middle: a few polygons, detail meshes and BV nodes.
std::vector<unsigned char> smallTile() {
    // Vertices are flat triples of floats and triangles flat triples of vertex indices.
    nav::Geometry g;
    auto quad = [&](float x0, float z0, float x1, float z1, float y) {
        // The index of the quad's first corner: 0 for the first quad and 4 for the second, whose
        // triangles are then 4, 6, 5 and 4, 7, 6. Both triangles are wound so that their normals
        // point up.
        const int b = static_cast<int>(g.vertices.size() / 3);
        g.vertices.insert(g.vertices.end(), {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1});
        g.triangles.insert(g.triangles.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    };
    quad(-10, -10, 10, 10, 0);
    quad(-2, -2, 2, 2, 3);  // a table too high to climb: a hole in the ground's mesh
    std::string error;
    auto data = nav::buildNavMeshData(g, {}, error);
    // The fatal ASSERT macros return without a value, so a function that returns data has to use
    // EXPECT.
    EXPECT_FALSE(data.empty()) << error;
    return data;
}

// The tile's arrays, as the check reads them.
struct Tile {
    std::vector<unsigned char> b;
    // A copy of the header at the start of the bytes; change it through header(), or the two drift
    // apart.
    dtMeshHeader h{};
    // Byte offsets from the start of the tile, worked out once from the original counts. A later
    // change of a count or of the size does not move them.
    std::size_t polys = 0, details = 0, detailTris = 0, nodes = 0;
    // Needs at least a whole header in the bytes. The arrays follow it in Detour's order:
    // vertices, polygons, links, detail meshes, detail vertices, detail triangles, BV nodes.
    explicit Tile(std::vector<unsigned char> bytes) : b(std::move(bytes)) {
        std::memcpy(&h, b.data(), sizeof h);
        // Rounds a size up to a multiple of four, as each array begins on such a boundary: 13
        // becomes 16 and 12 stays 12.
        auto a4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
        const std::size_t verts = a4(sizeof h);
        polys = verts + a4(12u * h.vertCount);
        const std::size_t links = polys + a4(sizeof(dtPoly) * h.polyCount);
        details = links + a4(sizeof(dtLink) * h.maxLinkCount);
        const std::size_t detailVerts = details + a4(sizeof(dtPolyDetail) * h.detailMeshCount);
        detailTris = detailVerts + a4(12u * h.detailVertCount);
        // A detail triangle takes four bytes: three vertex indices and one of edge flags.
        nodes = detailTris + a4(4u * h.detailTriCount);
    }
    // Copies the value out, changes it and copies it back, because a byte vector holds no real T
    // to point at. The caller must keep the offset plus the size of T within the bytes.
    template <class T>
    void edit(std::size_t at, const std::function<void(T&)>& f) {
        T v;
        std::memcpy(&v, b.data() + at, sizeof v);
        f(v);
        std::memcpy(b.data() + at, &v, sizeof v);
    }
    // Reads the copy again after the edit, so that later steps see the new counts.
    void header(const std::function<void(dtMeshHeader&)>& f) { edit<dtMeshHeader>(0, f), std::memcpy(&h, b.data(), sizeof h); }
    void poly(int i, const std::function<void(dtPoly&)>& f) { edit<dtPoly>(polys + sizeof(dtPoly) * i, f); }
    void detail(int i, const std::function<void(dtPolyDetail&)>& f) { edit<dtPolyDetail>(details + sizeof(dtPolyDetail) * i, f); }
    void node(int i, const std::function<void(dtBVNode&)>& f) { edit<dtBVNode>(nodes + sizeof(dtBVNode) * i, f); }
};

}  // namespace

TEST(FuzzRegressionsNavMesh, TilesWithAnIndexOutOfRangeAreRefused) {
    const std::vector<unsigned char> good = smallTile();
    std::string problem;
    // The untouched tile must pass first; otherwise a refusal below would prove nothing about the
    // damage done.
    ASSERT_TRUE(nav::checkTile(good, problem)) << problem;
    {
        const Tile t(good);
        // The cases edit polygons 0 and 1 and both the first and the last BV node, so there must
        // be at least two of each.
        ASSERT_GT(t.h.polyCount, 1);
        ASSERT_GT(t.h.bvNodeCount, 1);
        ASSERT_EQ(t.h.offMeshConCount, 0);
    }
    struct Case {
        const char* name;
        // Does one kind of damage to a fresh copy; the check's message must then contain the text
        // in says.
        std::function<void(Tile&)> spoil;
        const char* says;
    };
    // Many values are the first one out of range. Vertex indices end at vertCount - 1. Neighbours
    // are stored as index plus one, with 0 for none, so polyCount + 1 is the first bad one. A
    // negative i in a BV node is an escape that skips that many nodes, so from node 0 a skip of
    // the count ends the walk and one more passes the end; the lowest int cannot be negated at
    // all.
    const Case cases[] = {
        {"a polygon vertex past vertCount", [](Tile& t) { t.poly(0, [&](dtPoly& p) { p.verts[1] = static_cast<unsigned short>(t.h.vertCount); }); },
         "polygon 0: vertex index"},
        {"a polygon of too many vertices", [](Tile& t) { t.poly(1, [](dtPoly& p) { p.vertCount = 7; }); }, "polygon 1: vertCount 7"},
        {"a polygon of two vertices", [](Tile& t) { t.poly(0, [](dtPoly& p) { p.vertCount = 2; }); }, "polygon 0: vertCount 2"},
        {"an off-mesh polygon among the ground", [](Tile& t) { t.poly(0, [](dtPoly& p) { p.setType(DT_POLYTYPE_OFFMESH_CONNECTION); }); },
         "polygon 0: of the wrong type"},
        {"a neighbour past polyCount", [](Tile& t) { t.poly(0, [&](dtPoly& p) { p.neis[0] = static_cast<unsigned short>(t.h.polyCount + 1); }); },
         "polygon 0: neighbour"},
        {"an outside edge of no side", [](Tile& t) { t.poly(0, [](dtPoly& p) { p.neis[0] = DT_EXT_LINK | 9; }); }, "neighbour side 9"},
        {"detail vertices past the end", [](Tile& t) { t.detail(0, [&](dtPolyDetail& d) { d.vertBase = static_cast<unsigned>(t.h.detailVertCount); d.vertCount = 1; }); },
         "polygon 0: detail vertices"},
        {"detail triangles past the end", [](Tile& t) { t.detail(0, [&](dtPolyDetail& d) { d.triBase = static_cast<unsigned>(t.h.detailTriCount); }); },
         "polygon 0: detail triangles"},
        {"a detail triangle vertex past its own", [](Tile& t) { t.b[t.detailTris + 1] = 250; }, "detail triangle 0 has vertex 250"},
        {"a BV leaf past polyCount", [](Tile& t) { t.node(t.h.bvNodeCount - 1, [&](dtBVNode& n) { n.i = t.h.polyCount; }); }, "BV node"},
        {"a BV escape past the end", [](Tile& t) { t.node(0, [&](dtBVNode& n) { n.i = -(t.h.bvNodeCount + 1); }); }, "BV node 0"},
        {"a BV escape of the lowest int", [](Tile& t) { t.node(0, [](dtBVNode& n) { n.i = INT32_MIN; }); }, "BV node 0"},
        {"no room for links", [](Tile& t) {
             // Moves the bytes along with the count so that the size still matches.
             const std::size_t links = t.polys + ((sizeof(dtPoly) * t.h.polyCount + 3) & ~std::size_t{3});
             // Must come before the header edit, which sets the copied maxLinkCount to 0 and would
             // leave nothing to erase.
             t.b.erase(t.b.begin() + static_cast<long>(links), t.b.begin() + static_cast<long>(links + sizeof(dtLink) * t.h.maxLinkCount));
             t.header([](dtMeshHeader& h) { h.maxLinkCount = 0; });
         },
         "maxLinkCount is 0"},
        {"off-mesh polygons that are not there", [](Tile& t) { t.header([](dtMeshHeader& h) { h.offMeshBase -= 1; }); }, "offMeshBase"},
        {"fewer detail meshes than polygons", [](Tile& t) {
             // A detail mesh and a detail vertex of three floats both take 12 bytes, so the total
             // size still fits and only a comparison of the counts can find this.
             t.header([](dtMeshHeader& h) { h.detailMeshCount -= 1, h.detailVertCount += 1; });  // 12 bytes either way
         },
         "detailMeshCount"},
        {"a tile of no width", [](Tile& t) { t.header([](dtMeshHeader& h) { h.bmax[0] = h.bmin[0]; }); }, "bmin is not below bmax"},
        {"bounds no float spans", [](Tile& t) { t.header([](dtMeshHeader& h) { h.bmin[2] = -3e38f, h.bmax[2] = 3e38f; }); }, "bvQuantFactor"},
        {"a vertex that is not a number", [](Tile& t) {
             // Every ordered comparison with NaN is false, so a test for below the minimum or
             // above the maximum would let it through.
             const float nan = std::numeric_limits<float>::quiet_NaN();
             // Four bytes past the start of the vertices is the y of vertex 0.
             std::memcpy(t.b.data() + ((sizeof(dtMeshHeader) + 3) & ~std::size_t{3}) + 4, &nan, sizeof nan);
         },
         "a polygon vertex outside the tile's bounds"},
        // Found by the fuzzer: Detour follows a null pointer for a polygon with no detail
        // triangle, none on its outline, or edges all too far off to measure.
        {"a polygon of no detail triangles", [](Tile& t) { t.detail(1, [](dtPolyDetail& d) { d.triCount = 0; }); },
         "polygon 1: no detail triangles"},
        {"no detail edge on the outline", [](Tile& t) {
             // Clears the flags byte of every triangle, so that none marks an edge as lying on its
             // polygon's outline.
             for (int k = 0; k < t.h.detailTriCount; ++k) t.b[t.detailTris + 4u * k + 3] = 0;
         },
         "no detail edge on its outline"},
        {"a vertex far off", [](Tile& t) {
             const float far = 1e30f;
             // Overwrites the x of vertex 0, a finite number this time.
             std::memcpy(t.b.data() + ((sizeof(dtMeshHeader) + 3) & ~std::size_t{3}), &far, sizeof far);
         },
         "a polygon vertex outside the tile's bounds"},
        {"bounds far off", [](Tile& t) { t.header([](dtMeshHeader& h) { h.bmax[1] = 1e20f, h.bvQuantFactor = 1e-18f; }); }, "bounds beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy each time, so that damage does not add up from case to case.
        Tile t(good);
        c.spoil(t);
        // Emptied so that a message left by the case before cannot satisfy the search.
        problem.clear();
        EXPECT_FALSE(nav::checkTile(t.b, problem));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

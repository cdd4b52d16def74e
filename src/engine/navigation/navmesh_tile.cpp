/*
 * Decides whether the raw bytes of a Detour tile may be handed to Detour. checkTile copies the
 * header out, proves from its counts that the byte size is exactly right, then copies the arrays
 * and checks the indices in polygons, detail meshes, BV nodes and off-mesh connections against
 * those counts. The order matters: later stages rely on what earlier ones proved, so a check moved
 * forward could itself read out of range. The first failure ends the work, with its reason in
 * `problem`.
 */
#include "engine/navigation/navmesh_tile.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace bc::nav {
namespace {

// Squaring this gives 1e12, far below the largest float (about 3.4e38), so sums of a few squared
// distances stay finite.
constexpr float kMaxCoordinate = 1e6f;  // a thousand kilometres from the origin
constexpr float kBoundsSlack = 1.0f;

// Rounds up to a multiple of 4, the padding Detour puts after each section of a tile: 5 becomes 8,
// 8 stays 8.
long long align4(long long n) { return (n + 3) & ~3ll; }

bool finite(const float* v, long long n) {
    for (long long i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The tile's arrays, copied out of the bytes so that no misaligned pointer is read through.
template <class T>
std::vector<T> array(const unsigned char*& at, long long count) {
    // The caller has already proved that the count is not negative and that the bytes are there;
    // nothing is checked here.
    std::vector<T> out(static_cast<std::size_t>(count));
    // An empty vector may give a null data(), which memcpy must not be passed even for zero bytes.
    if (count > 0) std::memcpy(out.data(), at, sizeof(T) * static_cast<std::size_t>(count));
    // `at` is the caller's own cursor, moved past the padding too, so calls must follow the order
    // of the sections in the tile.
    at += align4(static_cast<long long>(sizeof(T)) * count);
    return out;
}

std::string str(long long n) { return std::to_string(n); }

}  // namespace

bool checkTile(const std::vector<unsigned char>& bytes, std::string& problem) {
    auto bad = [&](const std::string& why) {
        problem = why;
        return false;
    };
    if (bytes.size() < sizeof(dtMeshHeader)) return bad("no tile header");
    dtMeshHeader t;
    // Copied rather than cast, since a byte buffer promises no alignment for the header's ints and
    // floats.
    std::memcpy(&t, bytes.data(), sizeof t);
    if (t.magic != DT_NAVMESH_MAGIC || t.version != DT_NAVMESH_VERSION) return bad("not a Detour tile of this version");
    const long long counts[] = {t.vertCount, t.polyCount, t.maxLinkCount, t.detailMeshCount, t.detailVertCount,
                                t.detailTriCount, t.bvNodeCount, t.offMeshConCount, t.offMeshBase};
    // Must come before the size sum: a negative count could cancel out a too large one and still
    // give the right total, and would become a huge size in array().
    for (long long n : counts)
        if (n < 0) return bad("negative counts in its tile header");
    // Added up in 64 bits, because an int count times an element size can overflow 32. The terms
    // stand in the order in which the sections lie in the tile.
    const long long expected = align4(sizeof(dtMeshHeader)) + align4(12ll * t.vertCount) +
                               align4(static_cast<long long>(sizeof(dtPoly)) * t.polyCount) +
                               align4(static_cast<long long>(sizeof(dtLink)) * t.maxLinkCount) +
                               align4(static_cast<long long>(sizeof(dtPolyDetail)) * t.detailMeshCount) +
                               align4(12ll * t.detailVertCount) + align4(4ll * t.detailTriCount) +
                               align4(static_cast<long long>(sizeof(dtBVNode)) * t.bvNodeCount) +
                               align4(static_cast<long long>(sizeof(dtOffMeshConnection)) * t.offMeshConCount);
    // Equality, not just enough bytes: from here on the copies made by array() cannot run past the
    // end.
    if (expected != static_cast<long long>(bytes.size())) return bad("its tile header does not match its size");

    // Detour counts on polygons and room for links, and keys polygons by at most 22 bits.
    if (t.polyCount == 0) return bad("tile header: no polygons");
    if (t.polyCount > (1 << 22)) return bad("tile header: polyCount " + str(t.polyCount) + " is more than a tile holds");
    if (t.maxLinkCount == 0) return bad("tile header: maxLinkCount is 0");
    // Ground polygons come first and one polygon per off-mesh connection follows: offMeshBase 10
    // with 2 connections needs polyCount 12, and the connections own polygons 10 and 11.
    if (t.offMeshBase + static_cast<long long>(t.offMeshConCount) != t.polyCount)
        return bad("tile header: offMeshBase " + str(t.offMeshBase) + " and offMeshConCount " + str(t.offMeshConCount) +
                   " do not add up to polyCount " + str(t.polyCount));
    // Detail meshes are looked up by ground polygon index below, so each ground polygon needs one.
    if (t.detailMeshCount < t.offMeshBase)
        return bad("tile header: detailMeshCount " + str(t.detailMeshCount) + " is fewer than its " + str(t.offMeshBase) +
                   " ground polygons");
    const float scalars[] = {t.walkableHeight, t.walkableRadius, t.walkableClimb, t.bvQuantFactor};
    // Comes before the comparisons below, which a NaN would slip through, as it compares false
    // with everything.
    if (!finite(t.bmin, 3) || !finite(t.bmax, 3) || !finite(scalars, 4)) return bad("tile header: a number that is not finite");
    // Detour divides by the tile's width and depth, and quantises positions in it to 16 bits.
    if (t.bmin[0] >= t.bmax[0] || t.bmin[1] > t.bmax[1] || t.bmin[2] >= t.bmax[2])
        return bad("tile header: bmin is not below bmax");
    if (t.bvQuantFactor <= 0) return bad("tile header: bvQuantFactor is not above 0");
    // A position is turned into a 16-bit number by this factor: 300 m at a factor of 5 gives 1500
    // and fits, at 300 it gives 90000 and is refused.
    for (int a = 0; a < 3; ++a)
        if ((t.bmax[a] - t.bmin[a]) * t.bvQuantFactor > 65535.0f) return bad("tile header: bvQuantFactor is too large for its bounds");

    const unsigned char* at = bytes.data() + align4(sizeof(dtMeshHeader));
    const auto verts = array<float>(at, 3ll * t.vertCount);
    const auto polys = array<dtPoly>(at, t.polyCount);
    // The result is dropped, but the call is needed to move `at` on to the detail meshes.
    array<dtLink>(at, t.maxLinkCount);  // rebuilt by Detour when it adds the tile
    const auto details = array<dtPolyDetail>(at, t.detailMeshCount);
    const auto detailVerts = array<float>(at, 3ll * t.detailVertCount);
    const auto detailTris = array<unsigned char>(at, 4ll * t.detailTriCount);
    const auto nodes = array<dtBVNode>(at, t.bvNodeCount);
    const auto cons = array<dtOffMeshConnection>(at, t.offMeshConCount);

    // Detour measures squared distances to edges and, when none comes out finite, follows a null
    // pointer; so every vertex lies in (or within a metre of) the tile's bounds, kept in a range
    // where such sums stay finite.
    for (int a = 0; a < 3; ++a)
        if (std::fabs(t.bmin[a]) > kMaxCoordinate || std::fabs(t.bmax[a]) > kMaxCoordinate)
            return bad("tile header: bounds beyond " + str(static_cast<long long>(kMaxCoordinate)) + " m");
    // Coordinates run x, y, z, so i % 3 picks the axis. The test is written as "not inside" so
    // that a NaN, which fails both comparisons, is refused as well.
    auto inBounds = [&](const std::vector<float>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const int a = static_cast<int>(i % 3);
            if (!(v[i] >= t.bmin[a] - kBoundsSlack && v[i] <= t.bmax[a] + kBoundsSlack)) return false;
        }
        return true;
    };
    if (!inBounds(verts)) return bad("a polygon vertex outside the tile's bounds");
    if (!inBounds(detailVerts)) return bad("a detail vertex outside the tile's bounds");
    for (long long i = 0; i < t.polyCount; ++i) {
        const dtPoly& p = polys[static_cast<std::size_t>(i)];
        const std::string name = "polygon " + str(i);
        // The place in the array decides what a polygon must be; its stored type then has to
        // agree.
        const bool ground = i < t.offMeshBase;
        if (p.getType() != (ground ? DT_POLYTYPE_GROUND : DT_POLYTYPE_OFFMESH_CONNECTION))
            return bad(name + ": of the wrong type for its place");
        // Also bounds the loop below, as verts and neis have room for DT_VERTS_PER_POLYGON
        // entries. A connection is a segment with exactly two ends.
        if (ground ? p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON : p.vertCount != 2)
            return bad(name + ": vertCount " + str(p.vertCount));
        for (int v = 0; v < p.vertCount; ++v) {
            if (p.verts[v] >= t.vertCount)
                return bad(name + ": vertex index " + str(p.verts[v]) + " is past vertCount " + str(t.vertCount));
            const unsigned short nei = p.neis[v];
            // 0 is a wall, DT_EXT_LINK | side an edge to a neighbouring tile, else a polygon + 1.
            if (nei & DT_EXT_LINK) {
                // Sides run from 0 to 7, with 0xff let through as well; a side of 8 is refused.
                if ((nei & 0xff) > 7 && (nei & 0xff) != 0xff) return bad(name + ": neighbour side " + str(nei & 0xff));
            } else if (nei > t.polyCount) {
                // The stored number is one more than the index, hence > and not >=: with 12
                // polygons, 12 means polygon 11 and passes, 13 is refused.
                return bad(name + ": neighbour " + str(nei - 1) + " is past polyCount " + str(t.polyCount));
            }
        }
        // Connections have no detail mesh, and `details` may end at offMeshBase, so reading on for
        // one could pass its end.
        if (!ground) continue;
        const dtPolyDetail& d = details[static_cast<std::size_t>(i)];
        if (d.triCount == 0) return bad(name + ": no detail triangles");
        // Widened before adding: in 32 bits a vertBase near the top of the range would wrap round
        // to a small sum and pass.
        if (static_cast<long long>(d.vertBase) + d.vertCount > t.detailVertCount)
            return bad(name + ": detail vertices " + str(d.vertBase) + " + " + str(d.vertCount) + " run past detailVertCount " +
                       str(t.detailVertCount));
        if (static_cast<long long>(d.triBase) + d.triCount > t.detailTriCount)
            return bad(name + ": detail triangles " + str(d.triBase) + " + " + str(d.triCount) + " run past detailTriCount " +
                       str(t.detailTriCount));
        bool outline = false;  // Detour finds the nearest point of a polygon on these edges
        for (long long k = 0; k < d.triCount; ++k) {
            // Four bytes per triangle: three vertex numbers, then the flags of its edges.
            const unsigned char* tri = &detailTris[static_cast<std::size_t>(4 * (d.triBase + k))];
            for (int c = 0; c < 3; ++c) {
                // Numbers below p.vertCount mean the polygon's own corners, the rest its detail
                // vertices: with 4 corners and 2 detail vertices, 0 to 5 are valid and 6 is
                // refused.
                if (tri[c] >= p.vertCount + d.vertCount)
                    return bad(name + ": detail triangle " + str(k) + " has vertex " + str(tri[c]) + ", past its " +
                               str(p.vertCount + d.vertCount) + " vertices");
                // One boundary edge among all the polygon's triangles is enough.
                outline = outline || (dtGetDetailTriEdgeFlags(tri[3], c) & DT_DETAIL_EDGE_BOUNDARY);
            }
        }
        if (!outline) return bad(name + ": no detail edge on its outline");
    }
    for (long long k = 0; k < t.bvNodeCount; ++k) {
        // At node 2 an index of -5 leads on to node 7, which is allowed when there are at least 7
        // nodes; landing exactly on the count ends the walk. Widening first keeps the subtraction
        // from overflowing for the lowest int.
        const int i = nodes[static_cast<std::size_t>(k)].i;
        // A leaf names a polygon; any other node the number of nodes to skip past its subtree.
        if (i >= 0 ? i >= t.polyCount : k - static_cast<long long>(i) > t.bvNodeCount)
            return bad("BV node " + str(k) + ": index " + str(i) + " is out of range");
    }
    for (long long k = 0; k < t.offMeshConCount; ++k) {
        const dtOffMeshConnection& c = cons[static_cast<std::size_t>(k)];
        // Connections and their polygons run in step: with offMeshBase 10, connection 1 must name
        // polygon 11.
        if (c.poly != t.offMeshBase + k)
            return bad("off-mesh connection " + str(k) + ": polygon " + str(c.poly) + " is not its own");
        if (!finite(c.pos, 6) || !std::isfinite(c.rad)) return bad("off-mesh connection " + str(k) + ": a number that is not finite");
    }
    // Wipes any text left from an earlier call.
    problem.clear();
    return true;
}

}  // namespace bc::nav

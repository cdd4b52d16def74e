/*
 * Recast turns the triangles into a height field, walkable regions and at last polygons, and
 * Detour packs these into the bytes of one tile. buildNavMeshData and hashInput both settle the
 * cell size through resolveSettings, so that a hash stands for the cells a build really uses.
 * boundsOf vets vertices and indices before Recast reads them. A failed build hands back no bytes
 * and leaves its reason in `error`.
 */
#include "engine/navigation/navmesh_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/navigation/navmesh_format.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace bc::nav {
namespace {

constexpr int kMaxVertsPerPoly = 6;
constexpr long long kMaxCells = 4'000'000;  // one tile; beyond this the cells grow

// Recast's objects go back through its own free functions, picked here by pointer type, so an
// early return from a build releases what it had made.
struct Free {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// The geometry's bounds; false when a vertex is not a finite number or
// a triangle names a vertex that is not there, or the bounds are too wide for a float.
bool boundsOf(const Geometry& g, float bmin[3], float bmax[3], std::string& error) {
    const int nv = static_cast<int>(g.vertices.size() / 3);
    for (float v : g.vertices)
        if (!std::isfinite(v)) {
            error = "a vertex that is not a finite number";
            return false;
        }
    for (int i : g.triangles)
        if (i < 0 || i >= nv) {
            error = "a triangle names vertex " + std::to_string(i) + " of " + std::to_string(nv);
            return false;
        }
    // rcCalcBounds reads the first vertex without looking at the count. There is one: the callers
    // turn away geometry without triangles, and a valid index needs a vertex.
    rcCalcBounds(g.vertices.data(), nv, bmin, bmax);
    // Finite corners can still lie too far apart: from -3e38 to 3e38 the difference overflows a
    // float to infinity.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(bmax[a] - bmin[a])) {
            error = "geometry too far across to measure";
            return false;
        }
    return true;
}

// Cells across the bounds, at least one each way: geometry flat across x or z (a lone wall of
// no thickness) would otherwise give the rasteriser a grid of no cells.
void gridSize(const float bmin[3], float bmax[3], float cellSize, int& w, int& h) {
    // Recast rounds to the nearest count, so 0.1 across in cells of 0.3 comes to none; w then
    // becomes 1 and bmax moves out to bmin + 0.3, so that the box covers its one cell.
    rcCalcGridSize(bmin, bmax, cellSize, &w, &h);
    if (w < 1) w = 1, bmax[0] = bmin[0] + cellSize;
    if (h < 1) h = 1, bmax[2] = bmin[2] + cellSize;
}

}  // namespace

BuildSettings resolveSettings(const Geometry& g, BuildSettings s) {
    float bmin[3], bmax[3];
    std::string error;
    if (g.empty() || !boundsOf(g, bmin, bmax, error)) return s;
    // Each side counts as at least 1, so once the product is down to 16 million neither side is
    // above that, and gridSize's int counts can hold them.
    auto cells = [&] {  // in doubles: a span of a kilometre in tiny cells overflows an int
        const double across = (static_cast<double>(bmax[0]) - bmin[0]) / s.cellSize;
        const double deep = (static_cast<double>(bmax[2]) - bmin[2]) / s.cellSize;
        return std::max(across, 1.0) * std::max(deep, 1.0);
    };
    while (cells() > 4.0 * kMaxCells) s.cellSize *= 1.25f;
    int w = 0, h = 0;
    gridSize(bmin, bmax, s.cellSize, w, h);
    // A square of 1000 by 1000 at 0.3 gives 3333 x 3333 cells, about 11.1 million; three steps of
    // 1.25 bring the size to 0.586 and the grid to 1707 x 1707, about 2.9 million. Settings
    // already resolved pass through unchanged.
    while (static_cast<long long>(w) * h > kMaxCells) {
        s.cellSize *= 1.25f;
        gridSize(bmin, bmax, s.cellSize, w, h);
    }
    return s;
}

std::vector<unsigned char> buildNavMeshData(const Geometry& g, BuildSettings s, std::string& error,
                                            const BuildProgress& progress) {
    // The shares of a city's build time each stage ends at, roughly as measured.
    auto reached = [&](float share) {
        if (progress) progress(share);
    };
    reached(0);
    const int nv = static_cast<int>(g.vertices.size() / 3);
    const int nt = static_cast<int>(g.triangles.size() / 3);
    if (nt == 0) {
        error = "no walkable geometry";
        return {};
    }
    rcContext ctx(false);
    float bmin[3], bmax[3];
    if (!boundsOf(g, bmin, bmax, error)) return {};
    s = resolveSettings(g, s);
    int w = 0, h = 0;
    gridSize(bmin, bmax, s.cellSize, w, h);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so that rounding errs against the agent:
    // the defaults give 10 cells of height, 3 of climb and 2 of radius (0.5 / 0.3 = 1.67).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // At least a dozen cells, or a coarse grid splits its borders into thousands of vertices.
    cfg.maxEdgeLen = std::max(12, static_cast<int>(s.edgeMaxLen / cfg.cs));
    cfg.maxSimplificationError = s.edgeMaxError;
    // The region settings are the side of a square in cells, and Recast wants its area: 8 becomes
    // 64 cells, 20 becomes 400.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.detailSampleDist = s.detailSampleDist < 0.9f ? 0 : cfg.cs * s.detailSampleDist;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    cfg.width = w;
    cfg.height = h;
    // A little room above the highest triangle, so that agents on the top have head space.
    bmax[1] += s.agentHeight;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);

    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, w, h, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "could not make the height field";
        return {};
    }
    // Zero is Recast's unwalkable area, and the marking below writes only to triangles flat enough
    // and facing up. The rest keep the zero yet are still rasterized, so walls block the way.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), nv, g.triangles.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nv, g.triangles.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
        error = "could not rasterize the geometry";
        return {};
    }
    // The order matters: this filter makes low steps walkable again, and run after the ledge
    // filter it could bring back spans that one had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    reached(0.3f);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    // Eroding by the radius keeps the mesh's edge that far from walls and drops, so an agent's
    // centre may follow the edge.
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "could not build the walkable regions";
        return {};
    }
    reached(0.42f);
    if (!rcBuildDistanceField(&ctx, *chf)) {
        error = "could not build the walkable regions";
        return {};
    }
    reached(0.5f);
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not build the walkable regions";
        return {};
    }
    reached(0.9f);
    Owned<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "could not trace the region contours";
        return {};
    }
    reached(0.93f);
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "could not build the polygons";
        return {};
    }
    reached(0.95f);
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build the height detail";
        return {};
    }
    if (pmesh->npolys == 0) {
        error = "nothing walkable";
        return {};
    }
    // Recast's polygons hold 16-bit vertex numbers and keep 0xffff for an empty corner.
    if (pmesh->nverts >= 0xffff) {
        error = "too many navigation vertices for one tile";
        return {};
    }
    // Detour's default query filter rejects polygons with no flag set, so a walkable one needs a
    // bit.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "could not make the navigation mesh data";
        return {};
    }
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    reached(1);
    return out;
}

std::uint64_t hashInput(const Geometry& g, const BuildSettings& given) {
    const BuildSettings s = resolveSettings(g, given);  // the cells it will really use
    std::uint64_t h = kFnvBasis;
    h = fnv(h, kMagic, sizeof kMagic);
    // The raw bytes go in, which works while the struct is twelve floats with no padding; padding
    // would bring in stray bytes and change the hash between equal settings.
    h = fnv(h, &s, sizeof s);
    const std::uint64_t nv = g.vertices.size(), nt = g.triangles.size();
    h = fnv(h, &nv, sizeof nv);
    h = fnv(h, &nt, sizeof nt);
    h = fnv(h, g.vertices.data(), g.vertices.size() * sizeof(float));
    h = fnv(h, g.triangles.data(), g.triangles.size() * sizeof(int));
    return h;
}

}  // namespace bc::nav

#include "engine/navigation/navmesh_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace bc::nav {
namespace {

// Raise the last character whenever the build changes: it is part of every cache key.
constexpr char kMagic[8] = {'B', 'C', 'N', 'A', 'V', 'M', 'S', '3'};
constexpr int kMaxVertsPerPoly = 6;
constexpr long long kMaxCells = 4'000'000;  // one tile; beyond this the cells grow

struct Free {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

BuildSettings resolveSettings(const Geometry& g, BuildSettings s) {
    if (g.empty()) return s;
    float bmin[3], bmax[3];
    rcCalcBounds(g.vertices.data(), static_cast<int>(g.vertices.size() / 3), bmin, bmax);
    int w = 0, h = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &w, &h);
    while (static_cast<long long>(w) * h > kMaxCells) {
        s.cellSize *= 1.25f;
        rcCalcGridSize(bmin, bmax, s.cellSize, &w, &h);
    }
    return s;
}

std::vector<unsigned char> buildNavMeshData(const Geometry& g, BuildSettings s, std::string& error) {
    const int nv = static_cast<int>(g.vertices.size() / 3);
    const int nt = static_cast<int>(g.triangles.size() / 3);
    if (nt == 0) {
        error = "no walkable geometry";
        return {};
    }
    rcContext ctx(false);
    s = resolveSettings(g, s);
    float bmin[3], bmax[3];
    rcCalcBounds(g.vertices.data(), nv, bmin, bmax);
    int w = 0, h = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &w, &h);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // At least a dozen cells, or a coarse grid splits its borders into thousands of vertices.
    cfg.maxEdgeLen = std::max(12, static_cast<int>(s.edgeMaxLen / cfg.cs));
    cfg.maxSimplificationError = s.edgeMaxError;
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
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), nv, g.triangles.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nv, g.triangles.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
        error = "could not rasterize the geometry";
        return {};
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not build the walkable regions";
        return {};
    }
    Owned<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "could not trace the region contours";
        return {};
    }
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "could not build the polygons";
        return {};
    }
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build the height detail";
        return {};
    }
    if (pmesh->npolys == 0) {
        error = "nothing walkable";
        return {};
    }
    if (pmesh->nverts >= 0xffff) {
        error = "too many navigation vertices for one tile";
        return {};
    }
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
    return out;
}

std::uint64_t hashInput(const Geometry& g, const BuildSettings& given) {
    const BuildSettings s = resolveSettings(g, given);  // the cells it will really use
    std::uint64_t h = 14695981039346656037ull;
    h = fnv(h, kMagic, sizeof kMagic);
    h = fnv(h, &s, sizeof s);
    const std::uint64_t nv = g.vertices.size(), nt = g.triangles.size();
    h = fnv(h, &nv, sizeof nv);
    h = fnv(h, &nt, sizeof nt);
    h = fnv(h, g.vertices.data(), g.vertices.size() * sizeof(float));
    h = fnv(h, g.triangles.data(), g.triangles.size() * sizeof(int));
    return h;
}

std::filesystem::path cacheDirectory() {
    if (const char* env = std::getenv("BC_CACHE_DIR"); env && *env) return env;
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    return tmp / "bikechase-cache";
}

bool loadCached(const std::filesystem::path& dir, std::uint64_t hash, std::vector<unsigned char>& data) {
    std::ifstream in(dir / ("navmesh-" + hex(hash) + ".bin"), std::ios::binary);
    if (!in) return false;
    char magic[sizeof kMagic];
    std::uint64_t storedHash = 0, size = 0;
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(&storedHash), sizeof storedHash);
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    if (!in || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || storedHash != hash || size == 0 || size > (1ull << 31))
        return false;
    data.resize(size);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        data.clear();
        return false;
    }
    return true;
}

bool storeCached(const std::filesystem::path& dir, std::uint64_t hash, const std::vector<unsigned char>& data) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    const auto final = dir / ("navmesh-" + hex(hash) + ".bin");
    auto temp = final;
    temp += ".tmp" + std::to_string(static_cast<long long>(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const std::uint64_t size = data.size();
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, final, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace bc::nav

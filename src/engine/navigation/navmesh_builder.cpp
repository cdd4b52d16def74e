#include "engine/navigation/navmesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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

namespace {

// A navigation mesh file: kMagic (which carries the builder's version), the file layout's
// version, the hash of the input it was built from, the payload's size and checksum, then
// Detour's tile data.
constexpr std::uint32_t kFileVersion = 1;
struct FileHeader {
    char magic[sizeof kMagic];
    std::uint32_t version;
    std::uint32_t reserved;
    std::uint64_t hash;
    std::uint64_t size;
    std::uint64_t checksum;
};
static_assert(sizeof(FileHeader) == 40);
constexpr std::uint64_t kMaxPayload = 1ull << 30;

std::uint64_t checksum(const std::vector<unsigned char>& data) {
    return fnv(14695981039346656037ull, data.data(), data.size());
}

}  // namespace

std::string cacheFileName(std::uint64_t hash) { return "navmesh-" + hex(hash) + ".bin"; }

std::string shippedFileName(const std::string& sceneName, std::uint64_t hash) {
    std::string slug;
    for (char ch : sceneName) slug += ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return slug + "-" + hex(hash) + ".bin";
}

FileStatus readNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, std::vector<unsigned char>& data,
                           std::string& problem) {
    data.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return FileStatus::Missing;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, ec);
    auto bad = [&](const std::string& why) {
        problem = file.string() + ": " + why;
        data.clear();
        return FileStatus::Bad;
    };
    if (ec) return bad("cannot read its size");
    if (fileSize < sizeof(FileHeader)) return bad("too short for a navigation mesh (" + std::to_string(fileSize) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    FileHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return bad("cannot read its header");
    if (std::memcmp(h.magic, kMagic, sizeof kMagic - 1) != 0) return bad("not a navigation mesh file");
    if (h.magic[sizeof kMagic - 1] != kMagic[sizeof kMagic - 1] || h.version != kFileVersion)
        return bad("made by another version of the builder");
    if (h.hash != hash) return bad("built from other geometry or settings");
    if (h.size == 0 || h.size > kMaxPayload || h.size != fileSize - sizeof h)
        return bad("its size does not match its header");
    data.resize(h.size);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.size)))
        return bad("cannot read its data");
    if (checksum(data) != h.checksum) return bad("damaged (checksum mismatch)");
    // Detour trusts the counts in its tile header: check that they describe this many bytes.
    if (h.size < sizeof(dtMeshHeader)) return bad("no tile header");
    dtMeshHeader t;
    std::memcpy(&t, data.data(), sizeof t);
    if (t.magic != DT_NAVMESH_MAGIC || t.version != DT_NAVMESH_VERSION) return bad("not a Detour tile of this version");
    const long long counts[] = {t.vertCount, t.polyCount, t.maxLinkCount, t.detailMeshCount, t.detailVertCount,
                                t.detailTriCount, t.bvNodeCount, t.offMeshConCount};
    for (long long n : counts)
        if (n < 0) return bad("negative counts in its tile header");
    auto align4 = [](long long n) { return (n + 3) & ~3ll; };
    const long long expected = align4(sizeof(dtMeshHeader)) + align4(12ll * t.vertCount) +
                               align4(static_cast<long long>(sizeof(dtPoly)) * t.polyCount) +
                               align4(static_cast<long long>(sizeof(dtLink)) * t.maxLinkCount) +
                               align4(static_cast<long long>(sizeof(dtPolyDetail)) * t.detailMeshCount) +
                               align4(12ll * t.detailVertCount) + align4(4ll * t.detailTriCount) +
                               align4(static_cast<long long>(sizeof(dtBVNode)) * t.bvNodeCount) +
                               align4(static_cast<long long>(sizeof(dtOffMeshConnection)) * t.offMeshConCount);
    if (expected != static_cast<long long>(h.size)) return bad("its tile header does not match its size");
    problem.clear();
    return FileStatus::Ok;
}

bool writeNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, const std::vector<unsigned char>& data) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    auto temp = file;
    temp += ".tmp" + std::to_string(static_cast<long long>(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        FileHeader h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.version = kFileVersion;
        h.hash = hash;
        h.size = data.size();
        h.checksum = checksum(data);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool loadCached(const std::filesystem::path& dir, std::uint64_t hash, std::vector<unsigned char>& data) {
    std::string problem;
    const FileStatus st = readNavMeshFile(dir / cacheFileName(hash), hash, data, problem);
    if (st == FileStatus::Bad) std::fprintf(stderr, "navigation mesh cache ignored: %s\n", problem.c_str());
    return st == FileStatus::Ok;
}

bool storeCached(const std::filesystem::path& dir, std::uint64_t hash, const std::vector<unsigned char>& data) {
    return writeNavMeshFile(dir / cacheFileName(hash), hash, data);
}

}  // namespace bc::nav

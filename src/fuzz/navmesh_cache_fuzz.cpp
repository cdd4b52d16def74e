// The navigation mesh cache reading arbitrary bytes as its file, as a planted or damaged one
// would be. It must refuse the file (moving it aside) or accept a tile that Detour can load,
// query for a path and step a crowd on. Each input is read twice: as it is, and with the
// header's hash, size and checksum made right, so that mutations of the tile reach its checks.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <fstream>

#include "engine/navigation/navmesh_cache.h"
#include "engine/navigation/navmesh_format.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::uint64_t kHash = 0x5eed;  // the seeds carry it
constexpr std::size_t kHeader = 40, kHashAt = 16, kSizeAt = 24, kChecksumAt = 32;

void put(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Loads an accepted tile as the game does, plans a path across it and steps a crowd on it.
void exercise(const std::vector<unsigned char>& tile) {
    dtNavMesh* mesh = dtAllocNavMesh();
    auto* buf = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    std::memcpy(buf, tile.data(), tile.size());
    if (dtStatusFailed(mesh->init(buf, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(buf);
        dtFreeNavMesh(mesh);
        return;
    }
    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    const float lo[3] = {h.bmin[0], h.bmin[1], h.bmin[2]}, hi[3] = {h.bmax[0], h.bmax[1], h.bmax[2]};
    const float ext[3] = {hi[0] - lo[0], hi[1] - lo[1] + 1, hi[2] - lo[2]};
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    dtQueryFilter filter;
    if (dtStatusSucceed(query->init(mesh, 512))) {
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        query->findNearestPoly(lo, ext, &filter, &a, pa);
        query->findNearestPoly(hi, ext, &filter, &b, pb);
        if (a && b) {
            dtPolyRef path[64];
            int n = 0;
            query->findPath(a, b, pa, pb, &filter, path, &n, 64);
            float corners[3 * 32];
            int count = 0;
            if (n > 0) query->findStraightPath(pa, pb, path, n, corners, nullptr, nullptr, &count, 32);
            float height = 0;
            query->getPolyHeight(a, pa, &height);
        }
        if (a && b && crowd->init(2, 0.5f, mesh)) {
            dtCrowdAgentParams p{};
            p.radius = 0.5f, p.height = 2, p.maxAcceleration = 8, p.maxSpeed = 4;
            p.collisionQueryRange = 6, p.pathOptimizationRange = 15;
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
            const int agent = crowd->addAgent(pa, &p);
            if (agent >= 0) {
                crowd->requestMoveTarget(agent, b, pb);
                for (int step = 0; step < 3; ++step) crowd->update(0.1f, nullptr);
            }
        }
    }
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = bc::fuzz::scratchDir("navmesh-cache");
    bc::fuzz::emptyDir(dir);
    const std::filesystem::path file = dir / bc::nav::cacheFileName(kHash);
    std::vector<unsigned char> tile;
    put(file, data, size);
    if (bc::nav::loadCached(dir, kHash, tile)) exercise(tile);
    if (size < kHeader) return 0;
    std::vector<std::uint8_t> fixed(data, data + size);
    const std::uint64_t payload = size - kHeader;
    const std::uint64_t sum = bc::nav::fnv(bc::nav::kFnvBasis, fixed.data() + kHeader, payload);
    std::memcpy(fixed.data(), bc::nav::kMagic, sizeof bc::nav::kMagic);
    std::memcpy(fixed.data() + kHashAt, &kHash, sizeof kHash);
    std::memcpy(fixed.data() + kSizeAt, &payload, sizeof payload);
    std::memcpy(fixed.data() + kChecksumAt, &sum, sizeof sum);
    bc::fuzz::emptyDir(dir);
    put(file, fixed.data(), fixed.size());
    if (bc::nav::loadCached(dir, kHash, tile)) exercise(tile);
    return 0;
}

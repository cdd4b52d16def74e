#pragma once
// Building a Detour navigation mesh from triangles with Recast, and caching the result.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bc::nav {

// World-space triangles, counter-clockwise seen from the walkable side.
struct Geometry {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> triangles;   // three indices each
    bool empty() const { return triangles.empty(); }
};

struct BuildSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentMaxClimb = 0.6f;
    float agentMaxSlope = 45.0f;
    float regionMinSize = 8;
    float regionMergeSize = 20;
    float edgeMaxLen = 12.0f;
    float edgeMaxError = 1.3f;
    float detailSampleDist = 6.0f;
    float detailSampleMaxError = 1.0f;
};

// The settings a build really uses: coarser cells when the map would not fit one tile.
BuildSettings resolveSettings(const Geometry& geometry, BuildSettings settings);

// Detour tile data for a single-tile navigation mesh; empty with `error` set when nothing
// walkable comes out.
std::vector<unsigned char> buildNavMeshData(const Geometry& geometry, BuildSettings settings, std::string& error);

// Names the geometry, the settings as resolved and the builder's version, for the cache.
std::uint64_t hashInput(const Geometry& geometry, const BuildSettings& settings);

// BC_CACHE_DIR when set, else a folder in the system's temporary directory.
std::filesystem::path cacheDirectory();
// Reads the cache's file for `hash`; a damaged one is ignored with a message.
bool loadCached(const std::filesystem::path& dir, std::uint64_t hash, std::vector<unsigned char>& data);
// Writes through a temporary file and a rename, so that a half-written file is never read.
// False (and nothing left behind) when the folder cannot be written.
bool storeCached(const std::filesystem::path& dir, std::uint64_t hash, const std::vector<unsigned char>& data);

enum class FileStatus { Ok, Missing, Bad };
// Reads a navigation mesh file, checked before use: its size, magic, versions, the hash it was
// built for, a checksum of its data and the tile's own header. `problem` says why a Bad one is.
FileStatus readNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, std::vector<unsigned char>& data,
                           std::string& problem);
bool writeNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, const std::vector<unsigned char>& data);
std::string cacheFileName(std::uint64_t hash);
// The mesh shipped with the assets: assets/navmesh/<scene name as a slug>-<hash>.bin.
std::string shippedFileName(const std::string& sceneName, std::uint64_t hash);

}  // namespace bc::nav

#pragma once
// Building a Detour navigation mesh from triangles with Recast.
#include <cstdint>
#include <functional>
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

// How far a build has come, 0 to 1, told between its stages (on the thread that builds).
using BuildProgress = std::function<void(float)>;

// Detour tile data for a single-tile navigation mesh; empty with `error` set when nothing
// walkable comes out.
std::vector<unsigned char> buildNavMeshData(const Geometry& geometry, BuildSettings settings, std::string& error,
                                            const BuildProgress& progress = {});

// Names the geometry, the settings as resolved and the builder's version, for the cache.
std::uint64_t hashInput(const Geometry& geometry, const BuildSettings& settings);

}  // namespace bc::nav

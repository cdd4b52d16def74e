#pragma once
// The navigation system: a Detour navigation mesh of the scene's walkable static geometry
// (built with Recast, or read from the cache: at scene load when the scene has agents, else at
// the first query, so that a menu never pays for it) and the scene's NavMeshAgents on a
// DetourCrowd, stepped after the frame calls with the frame's scaled time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/system.h"
#include "engine/navigation/navmesh_builder.h"
#include "engine/navigation/navmesh_cache.h"
#include "platform/navigation.h"

class dtCrowd;

namespace bc {

enum class NavMeshSource { None, Shipped, Cache, Built };

class NavigationSystem final : public EngineSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    void sceneLoaded(Engine& engine) override;
    void sceneUnloading(Engine& engine) override;
    void componentAdded(Engine& engine, Component& c) override;
    void objectDestroyed(Engine& engine, GameObject& o) override;
    void afterUpdate(Engine& engine) override;

    // Rebuilds the mesh from the scene's current static colliders (or reads it from the cache).
    void rebuild(Engine& engine);
    // A scene's build runs on another thread, and the engine's frames wait for it while the
    // front end goes on drawing; off (the default), it runs at once. The mesh is the same. A
    // query made while it runs waits for it.
    void setBuildInBackground(bool on);
    std::optional<float> backgroundWork() override;
    bool hasNavMesh() const;
    bool loadedFromCache() const;  // from the user's cache
    NavMeshSource source() const;  // where the current mesh came from
    std::uint64_t inputHash() const;  // of the geometry and settings it was made for
    // The crowd the agents move on (null without a mesh), read by the benchmarks' bare baseline.
    const dtCrowd* crowd() const;

    // The build settings for the scene's agents.
    static nav::BuildSettings settingsFor(Engine& engine);
    // Where the mesh for the current scene and `hash` is shipped (assets/navmesh/).
    static std::filesystem::path shippedFile(Engine& engine, std::uint64_t hash);

    // The corners of the shortest path on the mesh, from the points nearest `from` and `to`.
    // False when either is off the mesh or no path leads there; a path that ends short of `to`
    // (an unreachable goal) gives its corners and false.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // The point of the mesh nearest `p`, within `maxDistance` across and twice that up and down.
    bool nearestPoint(Vec3 p, Vec3& out, float maxDistance = 2.0f) const;

    // The walkable static geometry of the scene as the mesh is built from it: each collider as
    // the physics sees it (a mirrored one keeps its walkable side up, a flat box is a surface
    // or a wall), less the triangles of no area. Throws a SceneError naming the object and
    // field of a collider whose extent in the world is not a finite number.
    static nav::Geometry collectGeometry(Engine& engine);

    struct Impl;

private:
    // findPath's search, without the paths kept from earlier searches.
    bool search(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bc

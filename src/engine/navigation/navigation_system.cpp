#include "engine/navigation/navigation_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine_parts.h"
#include "engine/mesh/mesh_library.h"
#include "engine/core/engine_loop.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace bc {
namespace {

constexpr int kMinCrowd = 8;  // agents the crowd has room for at first; it grows as a scene needs
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPath = 256;  // the crowd's own corridor length
constexpr unsigned short kWalkable = 1;
const float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};
// A destination that slides less than this from the planned one moves the path's end along
// the mesh instead of planning anew; a full plan is made at least this often while it moves.
constexpr float kSlideDistance = 3.0f;
constexpr float kReplanSeconds = 0.5f;
constexpr float kTeleportDistance = 1e-3f;
// The crowd's corridor runs this far along the path at most (or, for a fast agent, as far as it
// goes in two replanning intervals): steering needs only the next corners, and the crowd walks
// the whole corridor for them every step.
constexpr float kCorridorReach = 30.0f;
// Steering round other agents is sampled only while one is this many radii away or nearer;
// elsewhere the corridor and the separation keep agents on their way and apart.
constexpr float kAvoidRadii = 6.0f;
constexpr int kAvoidanceType = 0;

struct MeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

const float* fp(const Vec3& v) { return &v.x; }

float yawOf(Vec3 v) { return std::atan2(v.x, v.z) * 57.29578f; }

bool underBodyOrAgent(const GameObject* o) {
    for (; o; o = o->transform().parent())
        if (o->getComponent<RigidBody>() || o->getComponent<NavMeshAgent>()) return true;
    return false;
}

// Keeps agents off the ground `mesh` placed by `m` covers, and `margin` round it: its bounds go
// in as an off-limits box.
void keepOff(nav::Geometry& g, const Mesh& mesh, const Mat4& m, float margin) {
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (Vec3 p : mesh.positions) {
        const Vec3 w(m * glm::vec4(p, 1.0f));
        lo = glm::min(lo, w), hi = glm::max(hi, w);
    }
    margin = std::max(margin, 0.0f);
    g.offLimits.insert(g.offLimits.end(), {lo.x - margin, lo.y, lo.z - margin, hi.x + margin, hi.y, hi.z + margin});
}

// Adds `mesh` placed by `m`, leaving out triangles of no area (a flat box's sides), which have
// nothing to stand on and nothing to block. A mirroring `m` turns every triangle over, so their
// order is swapped back to keep the walkable side up.
void append(nav::Geometry& g, const Mesh& mesh, const Mat4& m) {
    const int base = static_cast<int>(g.vertices.size() / 3);
    std::vector<Vec3> world;
    world.reserve(mesh.positions.size());
    for (Vec3 p : mesh.positions) {
        world.push_back(Vec3(m * glm::vec4(p, 1.0f)));
        g.vertices.insert(g.vertices.end(), {world.back().x, world.back().y, world.back().z});
    }
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const int a = static_cast<int>(mesh.indices[t]), b = static_cast<int>(mesh.indices[t + 1]),
                  c = static_cast<int>(mesh.indices[t + 2]);
        const Vec3 n = glm::cross(world[static_cast<std::size_t>(b)] - world[static_cast<std::size_t>(a)],
                                  world[static_cast<std::size_t>(c)] - world[static_cast<std::size_t>(a)]);
        if (!(glm::dot(n, n) > 0)) continue;
        g.triangles.insert(g.triangles.end(), {base + a, base + (mirrored ? c : b), base + (mirrored ? b : c)});
    }
}

// The component and field that size collider `c`, for messages.
std::string sizeField(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return "BoxCollider field 'size'";
    if (dynamic_cast<const SphereCollider*>(&c)) return "SphereCollider field 'radius'";
    if (dynamic_cast<const CapsuleCollider*>(&c)) return "CapsuleCollider fields 'radius' and 'height'";
    return "MeshCollider, the object's field 'scale'";
}

void requireFinite(const Engine& engine, const GameObject& o, const Collider& c, const Mat4& m) {
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row)
            if (!std::isfinite(m[col][row]))
                throw SceneError(engine.describeObject(o) + ": " + sizeField(c) +
                                 ": its place or size in the world (with the position and scale of the object and its "
                                 "parents) is not a finite number");
}

}  // namespace

struct AgentRec {
    NavMeshAgent* comp = nullptr;
    GameObject* obj = nullptr;
    int idx = -1;
    unsigned long destVersion = 0;
    bool planned = false;
    Vec3 plannedTarget{0, 0, 0};
    float sincePlan = 0;
    Vec3 lastPos{0, 0, 0};
    float speed = -1, accel = -1, radius = -1, height = -1;
    bool truncated = false;  // the corridor stops short of the destination
};

struct NavigationSystem::Impl {
    std::unique_ptr<dtNavMesh, MeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, MeshFree> query;
    std::unique_ptr<dtCrowd, MeshFree> crowd;
    dtQueryFilter filter;
    std::vector<std::unique_ptr<AgentRec>> agents;
    bool agentsDirty = true;
    NavMeshSource source = NavMeshSource::None;
    std::uint64_t hashUsed = 0;
    Engine* pendingBuild = nullptr;  // a scene without agents builds its mesh on the first query
    float crowdRadius = 0.5f;
    std::vector<dtPolyRef> pathPolys;  // findPath's working room
    std::vector<float> pathPoints;
    // The last paths found on this query's mesh, the most recently asked for first: the autopilot
    // asks for the same leg (from a way-round point to its checkpoint) at every replan.
    struct KeptPath {
        Vec3 from{0, 0, 0}, to{0, 0, 0};
        bool whole = false;
        std::vector<Vec3> corners;
    };
    std::array<KeptPath, 4> kept;
    std::size_t keptCount = 0;
    int crowdSize = 0;

    Impl() {
        filter.setIncludeFlags(kWalkable);
        filter.setExcludeFlags(0);
        // Room for the longest path, so that keeping one allocates nothing.
        for (KeptPath& k : kept) k.corners.reserve(kMaxPath);
    }

    void dropAgents() {
        for (auto& a : agents) {
            if (crowd && a->idx >= 0) crowd->removeAgent(a->idx);
            a->idx = -1;
        }
    }

    bool initMesh(const std::vector<unsigned char>& data) {
        mesh.reset(dtAllocNavMesh());
        auto* buf = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
        if (!mesh || !buf) return false;
        std::copy(data.begin(), data.end(), buf);
        if (dtStatusFailed(mesh->init(buf, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
            dtFree(buf);
            mesh.reset();
            return false;
        }
        return true;
    }

    // The user's cache folder when it is there (or can be made) and private; else empty, said once.
    std::filesystem::path cacheDir;
    bool cacheChecked = false;

    bool loadFromCache(std::uint64_t hash, std::vector<unsigned char>& data) {
        if (!cacheChecked) {
            cacheChecked = true;
            cacheDir = nav::cacheDirectory();
            std::string problem;
            if (cacheDir.empty()) {
                std::fprintf(stderr, "navigation meshes not cached: neither XDG_CACHE_HOME nor HOME is set\n");
            } else if (!nav::openCacheFolder(cacheDir, problem)) {
                std::fprintf(stderr, "navigation meshes not cached: %s\n", problem.c_str());
                cacheDir.clear();
            }
        }
        if (cacheDir.empty() || !nav::loadCached(cacheDir, hash, data)) return false;
        if (initMesh(data)) return true;
        nav::setAsideCached(cacheDir, hash, "Detour would not load it");
        return false;
    }

    // A build running on another thread, and how far it has come.
    struct Built {
        std::vector<unsigned char> data;
        std::string error;
    };
    bool buildInBackground = false;
    std::future<Built> job;
    std::shared_ptr<std::atomic<float>> jobProgress;
    Engine* jobEngine = nullptr;

    void ensureBuilt() {
        if (Engine* e = pendingBuild) rebuild(*e);
        if (job.valid()) finishBuild();
    }

    // Waits for the build on the other thread and takes its mesh, as a build here would.
    void finishBuild() {
        Built built = job.get();
        job = {};
        if (Engine* e = std::exchange(jobEngine, nullptr)) install(*e, built.data, built.error);
    }

    // The running build's progress; once it is done, its mesh is taken and nothing is said.
    std::optional<float> backgroundWork() {
        if (!job.valid()) return std::nullopt;
        if (job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            finishBuild();
            return std::nullopt;
        }
        return jobProgress->load();
    }

    // A scene leaving drops the build made for it.
    void dropBuild() {
        if (job.valid()) job.wait();
        job = {};
        jobEngine = nullptr;
    }

    void rebuild(Engine& engine) {
        pendingBuild = nullptr;
        dropBuild();
        dropAgents();
        crowd.reset();
        query.reset();
        keptCount = 0;
        mesh.reset();
        source = NavMeshSource::None;
        hashUsed = 0;
        const nav::BuildSettings settings = NavigationSystem::settingsFor(engine);
        crowdRadius = std::max(settings.agentRadius, 0.1f);

        nav::Geometry geometry = NavigationSystem::collectGeometry(engine);
        if (geometry.empty()) return;
        const std::uint64_t hash = nav::hashInput(geometry, settings);
        hashUsed = hash;
        // The mesh shipped with the scenes, else the one this machine built before, else a build.
        std::vector<unsigned char> data;
        std::string problem;
        const auto shipped = NavigationSystem::shippedFile(engine, hash);
        if (nav::readNavMeshFile(shipped, hash, data, problem) == nav::FileStatus::Bad)
            std::fprintf(stderr, "shipped navigation mesh ignored, building instead: %s\n", problem.c_str());
        if (!data.empty() && initMesh(data)) {
            source = NavMeshSource::Shipped;
        } else if (loadFromCache(hash, data)) {
            source = NavMeshSource::Cache;
        } else if (buildInBackground) {
            // The same build on another thread: the mesh is the same, only the frames go on.
            jobProgress = std::make_shared<std::atomic<float>>(0.0f);
            jobEngine = &engine;
            job = std::async(std::launch::async, [geometry = std::move(geometry), settings, progress = jobProgress] {
                Built b;
                b.data = nav::buildNavMeshData(geometry, settings, b.error, [&](float f) { progress->store(f); });
                return b;
            });
            return;
        } else {
            std::string error;
            data = nav::buildNavMeshData(geometry, settings, error);
            install(engine, data, error);
            return;
        }
        makeQueryAndCrowd(engine);
    }

    // Takes a mesh just built: caches it and makes the queries and the crowd on it.
    void install(Engine& engine, const std::vector<unsigned char>& data, const std::string& error) {
        if (data.empty()) {
            // Not the game's debug log: that one carries only the game's own lines.
            std::fprintf(stderr, "navigation mesh not built: %s\n", error.c_str());
            return;
        }
        // A folder that cannot be written costs a rebuild, no more.
        if (!cacheDir.empty()) nav::storeCached(cacheDir, hashUsed, data);
        if (!initMesh(data)) return;
        source = NavMeshSource::Built;
        makeQueryAndCrowd(engine);
    }

    void makeQueryAndCrowd(Engine& engine) {
        query.reset(dtAllocNavMeshQuery());
        keptCount = 0;
        int agents = 0;
        for (GameObject* o : engine.objects()) agents += static_cast<int>(o->getComponents<NavMeshAgent>().size());
        if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes)) || !makeCrowd(agents)) {
            crowd.reset();
            query.reset();
            mesh.reset();
        }
    }

    // A crowd with room for `agents`; the agents it had are added again on the next step.
    // The crowd's step visits every slot it has room for, so it is kept no bigger than needed.
    bool makeCrowd(int agents) {
        int size = kMinCrowd;
        while (size < agents) size *= 2;
        dropAgents();
        crowd.reset(dtAllocCrowd());
        crowdSize = 0;
        if (!crowd || !crowd->init(size, crowdRadius * 2, mesh.get())) {
            crowd.reset();
            return false;
        }
        crowdSize = size;
        if (auto* f = crowd->getEditableFilter(0)) {
            f->setIncludeFlags(kWalkable);
            f->setExcludeFlags(0);
        }
        // Coarser than the crowd's finest sampling: it runs only between agents close together.
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(kAvoidanceType);
        avoid.adaptiveDivs = 7;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(kAvoidanceType, &avoid);
        return true;
    }

    void rescanAgents(Engine& engine) {
        std::unordered_map<const NavMeshAgent*, std::unique_ptr<AgentRec>> old;
        for (auto& a : agents) old[a->comp] = std::move(a);
        agents.clear();
        for (GameObject* o : engine.objects())
            for (auto* c : o->getComponents<NavMeshAgent>()) {
                auto it = old.find(c);
                if (it != old.end()) {
                    agents.push_back(std::move(it->second));
                    old.erase(it);
                } else {
                    auto rec = std::make_unique<AgentRec>();
                    rec->comp = c;
                    rec->obj = o;
                    agents.push_back(std::move(rec));
                }
            }
        agentsDirty = false;
        // Should that fail, the agents stand; the mesh still answers path queries.
        if (crowd && static_cast<int>(agents.size()) > crowdSize) makeCrowd(static_cast<int>(agents.size()));
    }

    dtCrowdAgentParams paramsFor(const NavMeshAgent& a) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.radius, 0.05f);
        p.height = std::max(a.height, 0.1f);
        p.maxAcceleration = std::max(a.acceleration, 0.0f);
        p.maxSpeed = std::max(a.speed, 0.0f);
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        // No visibility shortcuts: corridors are planned afresh twice a second, and the crowd would
        // cast a ray along each one every step. Obstacle avoidance is switched on per step.
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = kAvoidanceType;
        p.queryFilterType = 0;
        return p;
    }

    bool nearest(Vec3 p, dtPolyRef& ref, Vec3& out, const float* extents = kSearchExtents) {
        ensureBuilt();
        ref = 0;
        if (!query) return false;
        float pt[3];
        if (dtStatusFailed(query->findNearestPoly(fp(p), extents, &filter, &ref, pt)) || !ref) return false;
        out = {pt[0], pt[1], pt[2]};
        return true;
    }

    // A full plan from where the agent stands, set as its corridor.
    void plan(AgentRec& r, Vec3 dest) {
        dtCrowdAgent* ag = crowd->getEditableAgent(r.idx);
        dtPolyRef goal = 0;
        Vec3 goalPos;
        if (!nearest(dest, goal, goalPos)) return;  // off the mesh: keep what it had
        dtPolyRef path[kMaxPath];
        int n = 0;
        query->findPath(ag->corridor.getFirstPoly(), goal, ag->npos, fp(goalPos), &filter, path, &n, kMaxPath);
        if (n == 0) return;
        const bool reached = path[n - 1] == goal;
        n = reach(r, path, n, ag->npos);
        float target[3];
        dtVcopy(target, fp(goalPos));
        if (path[n - 1] != goal) query->closestPointOnPoly(path[n - 1], fp(goalPos), target, nullptr);
        ag->corridor.setCorridor(target, path, n);
        ag->boundary.reset();
        ag->partial = !reached;
        ag->targetRef = path[n - 1];
        dtVcopy(ag->targetPos, target);
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        r.planned = true;
        r.plannedTarget = dest;
        r.sincePlan = 0;
    }

    // How many polygons of `path` the corridor keeps: those within its reach along the way.
    int reach(AgentRec& r, const dtPolyRef* path, int n, const float* from) const {
        r.truncated = false;
        // Far enough that it never gets to the end between two plans, nor stops short of it.
        const float limit = std::max({kCorridorReach, 2 * kReplanSeconds * std::max(r.comp->speed, 0.0f),
                                      2 * r.comp->stoppingDistance});
        float prev[3], run = 0;
        dtVcopy(prev, from);
        for (int i = 1; i + 1 < n; ++i) {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            if (dtStatusFailed(mesh->getTileAndPolyByRef(path[i], &tile, &poly)) || poly->vertCount == 0) break;
            float mid[3] = {0, 0, 0};
            for (int v = 0; v < poly->vertCount; ++v) dtVadd(mid, mid, &tile->verts[poly->verts[v] * 3]);
            dtVscale(mid, mid, 1.0f / static_cast<float>(poly->vertCount));
            run += dtVdist2D(prev, mid);
            dtVcopy(prev, mid);
            if (run >= limit) {
                r.truncated = true;
                return i + 1;
            }
        }
        return n;
    }

    void retarget(AgentRec& r, Vec3 dest) {
        dtCrowdAgent* ag = crowd->getEditableAgent(r.idx);
        const float stop = std::max(r.comp->stoppingDistance, 0.0f);
        if (stop > 0 && glm::distance(r.lastPos, dest) <= stop) {  // close enough already
            crowd->resetMoveTarget(r.idx);
            r.planned = false;
            return;
        }
        if (r.planned && ag->targetState == DT_CROWDAGENT_TARGET_VALID && r.sincePlan < kReplanSeconds &&
            glm::distance(dest, r.plannedTarget) < kSlideDistance) {
            if (r.truncated) return;  // its end is short of the destination: nothing to slide
            if (ag->corridor.moveTargetPosition(fp(dest), query.get(), &filter)) {
                dtVcopy(ag->targetPos, ag->corridor.getTarget());
                ag->targetRef = ag->corridor.getLastPoly();
                return;
            }
        }
        plan(r, dest);
    }

    void update(Engine& engine) {
        if (job.valid()) finishBuild();
        if (agentsDirty) {
            rescanAgents(engine);
            if (!agents.empty()) ensureBuilt();
        }
        const float dt = engine.time().deltaTime;
        for (auto& up : agents) {
            AgentRec& r = *up;
            NavMeshAgent& a = *r.comp;
            const bool on = a.enabled() && r.obj->activeInHierarchy() && crowd;
            if (!on) {
                if (crowd && r.idx >= 0) crowd->removeAgent(r.idx);
                r.idx = -1;
                a.velocity = Vec3(0);
                continue;
            }
            const Vec3 pos = r.obj->transform().position();
            if (r.idx >= 0 && glm::distance(pos, r.lastPos) > kTeleportDistance) {  // moved by game code
                crowd->removeAgent(r.idx);
                r.idx = -1;
            }
            if (r.idx < 0) {
                const dtCrowdAgentParams p = paramsFor(a);
                r.idx = crowd->addAgent(fp(pos), &p);
                if (r.idx < 0) continue;
                const float* np = crowd->getAgent(r.idx)->npos;
                r.lastPos = {np[0], np[1], np[2]};
                r.speed = a.speed, r.accel = a.acceleration, r.radius = a.radius, r.height = a.height;
                r.planned = r.truncated = false;
                r.destVersion = 0;  // head for the destination it has, if any
            }
            if (a.speed != r.speed || a.acceleration != r.accel || a.radius != r.radius || a.height != r.height) {
                const dtCrowdAgentParams p = paramsFor(a);
                crowd->updateAgentParameters(r.idx, &p);
                r.speed = a.speed, r.accel = a.acceleration, r.radius = a.radius, r.height = a.height;
            }
            r.sincePlan += dt;
            if (a.hasDestination() && a.destinationVersion() != r.destVersion) {
                r.destVersion = a.destinationVersion();
                retarget(r, a.destination());
            }
            // A corridor short of its destination is extended before the agent gets to its end.
            if (r.truncated && r.planned && r.sincePlan >= kReplanSeconds) plan(r, r.plannedTarget);
        }
        if (!crowd || dt <= 0) return;
        for (auto& up : agents) {
            if (up->idx < 0) continue;
            // The nearest neighbour of the last step (its distance is squared).
            dtCrowdAgent* ag = crowd->getEditableAgent(up->idx);
            const float near = kAvoidRadii * ag->params.radius;
            if (ag->nneis > 0 && ag->neis[0].dist < near * near) ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            else ag->params.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
        }
        crowd->update(dt, nullptr);
        for (auto& up : agents) {
            AgentRec& r = *up;
            if (r.idx < 0) continue;
            NavMeshAgent& a = *r.comp;
            dtCrowdAgent* ag = crowd->getEditableAgent(r.idx);
            Vec3 next{ag->npos[0], ag->npos[1], ag->npos[2]};
            const Vec3 before = r.lastPos;
            // Never faster than its speed across the ground (separation pushes and the corridor
            // can add to the steering); the height follows the mesh.
            const float maxStep = std::max(a.speed, 0.0f) * dt;
            const float moved = glm::length(glm::vec2(next.x - before.x, next.z - before.z));
            if (moved > maxStep) {
                const Vec3 held = before + (next - before) * (maxStep / moved);
                ag->corridor.movePosition(fp(held), query.get(), &filter);
                dtVcopy(ag->npos, ag->corridor.getPos());
                next = {ag->npos[0], ag->npos[1], ag->npos[2]};
            }
            a.velocity = (next - before) / dt;
            Transform& t = r.obj->transform();
            Quat rot = t.rotation();
            const Vec3 heading{ag->vel[0], 0, ag->vel[2]};
            if (glm::length(heading) > 0.05f) {
                const float yaw = yawOf(rot * kForward);
                float diff = std::fmod(yawOf(heading) - yaw + 540.0f, 360.0f) - 180.0f;
                const float turn = std::max(a.angularSpeed, 0.0f) * dt;
                diff = std::clamp(diff, -turn, turn);
                rot = angleAxis(yaw + diff, kUp);
            }
            t.setPositionAndRotation(next, rot);
            r.lastPos = t.position();
            const float stop = std::max(a.stoppingDistance, 0.0f);
            if (stop > 0 && !r.truncated && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                dtVdist(ag->npos, ag->targetPos) <= stop) {
                crowd->resetMoveTarget(r.idx);
                r.planned = false;
            }
        }
    }
};

NavigationSystem::NavigationSystem() : impl_(std::make_unique<Impl>()) {}
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::sceneLoaded(Engine& engine) {
    impl_->agentsDirty = true;
    bool agents = false;
    for (GameObject* o : engine.objects()) agents = agents || o->getComponent<NavMeshAgent>();
    if (agents) impl_->rebuild(engine);
    else impl_->pendingBuild = &engine;
}

void NavigationSystem::sceneUnloading(Engine&) {
    impl_->pendingBuild = nullptr;
    impl_->dropBuild();
    impl_->dropAgents();
    impl_->agents.clear();
    impl_->agentsDirty = true;
}

void NavigationSystem::componentAdded(Engine&, Component& c) {
    if (dynamic_cast<NavMeshAgent*>(&c)) impl_->agentsDirty = true;
}

void NavigationSystem::objectDestroyed(Engine&, GameObject& o) {
    auto& v = impl_->agents;
    for (auto& a : v)
        if (a->obj == &o && impl_->crowd && a->idx >= 0) impl_->crowd->removeAgent(a->idx);
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& a) { return a->obj == &o; }), v.end());
}

void NavigationSystem::afterUpdate(Engine& engine) { impl_->update(engine); }

void NavigationSystem::rebuild(Engine& engine) { impl_->rebuild(engine); }

void NavigationSystem::setBuildInBackground(bool on) { impl_->buildInBackground = on; }

std::optional<float> NavigationSystem::backgroundWork() { return impl_->backgroundWork(); }

bool NavigationSystem::hasNavMesh() const {
    impl_->ensureBuilt();
    return impl_->mesh != nullptr;
}

const dtCrowd* NavigationSystem::crowd() const { return impl_->crowd.get(); }

bool NavigationSystem::loadedFromCache() const { return source() == NavMeshSource::Cache; }

NavMeshSource NavigationSystem::source() const {
    impl_->ensureBuilt();
    return impl_->source;
}

std::uint64_t NavigationSystem::inputHash() const {
    impl_->ensureBuilt();
    return impl_->hashUsed;
}

nav::BuildSettings NavigationSystem::settingsFor(Engine& engine) {
    nav::BuildSettings settings;
    float radius = 0, height = 0;
    for (GameObject* o : engine.objects())
        for (auto* a : o->getComponents<NavMeshAgent>()) {
            radius = std::max(radius, a->radius);
            height = std::max(height, a->height);
        }
    if (radius > 0) settings.agentRadius = radius;
    if (height > 0) settings.agentHeight = height;
    return settings;
}

std::filesystem::path NavigationSystem::shippedFile(Engine& engine, std::uint64_t hash) {
    return std::filesystem::path(EngineLoop::of(engine).parts().assetDir) / "navmesh" / nav::shippedFileName(engine.sceneName(), hash);
}

bool NavigationSystem::nearestPoint(Vec3 p, Vec3& out, float maxDistance) const {
    const float ext[3] = {maxDistance, 2 * maxDistance, maxDistance};
    dtPolyRef ref = 0;
    return impl_->nearest(p, ref, out, ext);
}

bool NavigationSystem::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    impl_->ensureBuilt();
    // Asked before, on this mesh: the same search would find the same path. Positions are
    // matched bit for bit, so that not even a zero's sign differs.
    auto same = [](Vec3 p, Vec3 q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    auto& kept = impl_->kept;
    for (std::size_t i = 0; i < impl_->keptCount; ++i) {
        if (!same(kept[i].from, from) || !same(kept[i].to, to)) continue;
        std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        corners.assign(kept[0].corners.begin(), kept[0].corners.end());
        return kept[0].whole;
    }
    const bool whole = search(from, to, corners);
    if (!impl_->query) return whole;
    // Into the least recently used place, which then comes first.
    impl_->keptCount = std::min(impl_->keptCount + 1, kept.size());
    const auto last = kept.begin() + static_cast<std::ptrdiff_t>(impl_->keptCount) - 1;
    last->from = from;
    last->to = to;
    last->whole = whole;
    last->corners.assign(corners.begin(), corners.end());
    std::rotate(kept.begin(), last, last + 1);
    return whole;
}

bool NavigationSystem::search(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    dtPolyRef a = 0, b = 0;
    Vec3 pa, pb;
    if (!impl_->nearest(from, a, pa) || !impl_->nearest(to, b, pb)) return false;
    static constexpr int kMaxPolys = 1024;
    // Kept from query to query: the autopilot plans several a second and should not allocate.
    std::vector<dtPolyRef>& path = impl_->pathPolys;
    std::vector<float>& pts = impl_->pathPoints;
    path.resize(kMaxPolys);
    pts.resize(3 * kMaxPath);
    int n = 0;
    impl_->query->findPath(a, b, fp(pa), fp(pb), &impl_->filter, path.data(), &n, kMaxPolys);
    if (n == 0) return false;
    Vec3 end = pb;
    if (path[n - 1] != b) impl_->query->closestPointOnPoly(path[n - 1], fp(pb), &end.x, nullptr);
    int count = 0;
    impl_->query->findStraightPath(fp(pa), fp(end), path.data(), n, pts.data(), nullptr, nullptr, &count, kMaxPath);
    for (int i = 0; i < count; ++i) corners.push_back({pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]});
    return path[n - 1] == b && count > 0;
}

nav::Geometry NavigationSystem::collectGeometry(Engine& engine) {
    nav::Geometry g;
    MeshLibrary& lib = MeshLibrary::instance();
    const Mesh* box = lib.find("box");
    const Mesh* sphere = lib.find("sphere");
    for (GameObject* o : engine.objects()) {
        if (!o->activeInHierarchy()) continue;
        const auto cols = o->getComponents<Collider>();
        if (cols.empty() || underBodyOrAgent(o)) continue;
        const Mat4 world = o->transform().localToWorld();
        const auto* area = o->getComponent<NavigationArea>();
        const bool offLimits = area && area->enabled() && !area->walkable;
        for (Collider* c : cols) {
            if (!c->enabled() || c->isTrigger) continue;
            const Mesh* mesh = nullptr;
            Mat4 local(1.0f);
            if (auto* b = dynamic_cast<BoxCollider*>(c)) {
                mesh = box;
                local = glm::scale(glm::translate(Mat4(1.0f), b->center), b->size);
            } else if (auto* s = dynamic_cast<SphereCollider*>(c)) {
                mesh = sphere;
                local = glm::scale(glm::translate(Mat4(1.0f), s->center), Vec3(2 * s->radius));
            } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
                mesh = box;  // near enough for the walkable surface
                Vec3 size(2 * cap->radius);
                size[std::clamp(cap->direction, 0, 2)] = std::max(cap->height, 2 * cap->radius);
                local = glm::scale(glm::translate(Mat4(1.0f), cap->center), size);
            } else if (auto* m = dynamic_cast<MeshCollider*>(c)) {
                mesh = lib.find(m->mesh);
            }
            if (!mesh) continue;
            requireFinite(engine, *o, *c, world * local);
            append(g, *mesh, world * local);
            if (offLimits) keepOff(g, *mesh, world * local, area->margin);
        }
    }
    return g;
}

bool findNavPath(Engine& engine, Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    auto* n = engine.system<NavigationSystem>();
    corners.clear();
    return n && n->findPath(from, to, corners);
}

bool nearestNavPoint(Engine& engine, Vec3 p, Vec3& out, float maxDistance) {
    auto* n = engine.system<NavigationSystem>();
    return n && n->nearestPoint(p, out, maxDistance);
}

}  // namespace bc

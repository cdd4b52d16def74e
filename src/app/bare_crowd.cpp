#include "app/bare_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <stdexcept>

#include "app/bench_level.h"
#include "engine/navigation/navigation_system.h"
#include "platform/navigation.h"

namespace bc::bench {

namespace {
// A moving destination is asked for again once it has gone this far from the one asked for, or
// this long after, as often as the game's navigation plans a path.
constexpr float kAskDistance = 3.0f;
constexpr float kAskSeconds = 0.5f;
}  // namespace

void BareCrowd::Deleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

BareCrowd::BareCrowd(Engine& engine) : engine_(engine) {
    auto* nav = engine.system<NavigationSystem>();
    // Only read; Detour's agent getter is not marked const.
    auto* game = nav ? const_cast<dtCrowd*>(nav->crowd()) : nullptr;
    if (!game || !game->getNavMeshQuery()) throw std::runtime_error("bench: the level has no navigation crowd");
    const dtNavMesh* mesh = game->getNavMeshQuery()->getAttachedNavMesh();

    crowd_.reset(dtAllocCrowd());
    // The crowd keeps its largest agent radius only in the extents it places agents with.
    const float maxRadius = game->getQueryHalfExtents()[0] / 2;
    if (!crowd_ || !crowd_->init(game->getAgentCount(), maxRadius, const_cast<dtNavMesh*>(mesh)))
        throw std::runtime_error("bench: the bare crowd could not be made");
    for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i) *crowd_->getEditableFilter(i) = *game->getFilter(i);
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
        crowd_->setObstacleAvoidanceParams(i, game->getObstacleAvoidanceParams(i));

    // Each enabled agent of the scene is the game's crowd agent standing where its object stands.
    for (GameObject* o : engine.objects()) {
        const auto* agent = o->getComponent<NavMeshAgent>();
        if (!agent || !agent->enabled() || !o->activeInHierarchy()) continue;
        const Vec3 p = o->transform().position();
        int best = -1;
        float bestD = 0;
        for (int i = 0; i < game->getAgentCount(); ++i) {
            const dtCrowdAgent* a = game->getAgent(i);
            if (!a || !a->active) continue;
            const float d = glm::distance(p, Vec3{a->npos[0], a->npos[1], a->npos[2]});
            if (best < 0 || d < bestD) { best = i; bestD = d; }
        }
        if (best < 0 || bestD > 0.01f) continue;
        const dtCrowdAgent* from = game->getAgent(best);
        dtCrowdAgentParams params = from->params;
        // The game samples steering round others only while one is near; a bare crowd does not.
        params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        const int idx = crowd_->addAgent(from->npos, &params);
        if (idx < 0) continue;
        dtCrowdAgent* to = crowd_->getEditableAgent(idx);
        dtVcopy(to->vel, from->vel);
        dtVcopy(to->dvel, from->dvel);
        dtVcopy(to->nvel, from->nvel);
        sources_.push_back(agent);
        index_.push_back(idx);
    }
    if (sources_.empty()) throw std::runtime_error("bench: the level has no agent on its navigation crowd");
}

BareCrowd::~BareCrowd() = default;

void BareCrowd::reserve(std::size_t frames) {
    dts_.reserve(frames);
    destinations_.reserve(frames * sources_.size());
    hasDestination_.reserve(frames * sources_.size());
}

void BareCrowd::record(float dt) {
    dts_.push_back(dt);
    for (const NavMeshAgent* a : sources_) {
        const bool on = a->enabled() && a->hasDestination();
        destinations_.push_back(on ? a->destination() : Vec3{0, 0, 0});
        hasDestination_.push_back(on ? 1 : 0);
    }
}

double BareCrowd::replay() {
    const dtNavMeshQuery* query = crowd_->getNavMeshQuery();
    const dtQueryFilter* filter = crowd_->getFilter(0);
    const std::size_t n = sources_.size();
    std::vector<Vec3> asked(n, Vec3{0, 0, 0});
    std::vector<float> since(n, -1);  // seconds since the last ask; negative: never asked
    const auto t = Clock::now();
    for (std::size_t f = 0; f < dts_.size(); ++f) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = f * n + i;
            if (since[i] >= 0) since[i] += dts_[f];
            if (!hasDestination_[k]) continue;
            if (since[i] >= 0 && since[i] < kAskSeconds && glm::distance(asked[i], destinations_[k]) < kAskDistance) continue;
            dtPolyRef ref = 0;
            float onMesh[3];
            if (dtStatusFailed(query->findNearestPoly(&destinations_[k].x, crowd_->getQueryHalfExtents(), filter, &ref,
                                                      onMesh)) ||
                !ref)
                continue;
            crowd_->requestMoveTarget(index_[i], ref, onMesh);
            asked[i] = destinations_[k];
            since[i] = 0;
        }
        if (dts_[f] > 0) crowd_->update(dts_[f], nullptr);
    }
    return secondsSince(t);
}

}  // namespace bc::bench

#include "missions/MissionHud.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine.h"
#include "platform/navigation.h"

namespace bc {

void MissionHud::describe(Fields<MissionHud>& f) {
    f.required("levelText", &MissionHud::levelText)
        .required("checkpointText", &MissionHud::checkpointText)
        .required("distanceText", &MissionHud::distanceText)
        .required("timeText", &MissionHud::timeText);
}

namespace {

// The way is asked again once the bike is this far from where it was last asked, but no more
// often than every kReaskSeconds of game time: a path query costs more than a frame should.
constexpr float kReaskMetres = 5;
constexpr double kReaskSeconds = 0.5;

float groundDot(Vec3 a, Vec3 b) { return a.x * b.x + a.z * b.z; }

}  // namespace

void MissionHud::start() {
    mission = gameObject().getComponent<MovePlayer>();
    if (!mission) throw SceneError("MissionHud on '" + gameObject().name() + "': the object has no MovePlayer");
    route = gameObject().getComponent<MapRoute>();
}

void MissionHud::showOnlyNext(const GameObject* next) {
    for (GameObject* t : mission->targets) {
        if (!t || !t->alive()) continue;
        const bool on = t == next;
        if (auto* m = t->getComponent<MapMarker>(); m && m->enabled() != on) m->setEnabled(on);
        if (auto* b = t->getComponent<Beacon>(); b && b->enabled() != on) b->setEnabled(on);
    }
}

void MissionHud::layRoute(const GameObject* next) {
    // Nothing drew the route since the last look: no one would see the work.
    if (!route || route->drawCount() == routeDraws) return;
    routeDraws = route->drawCount();
    std::vector<Vec3>& pts = route->points;
    if (!next || !next->alive()) {
        pts.clear();
        routeTo = 0;
        return;
    }
    const Vec3 at = gameObject().transform().position();
    const double now = engine().time().timeSinceLevelLoad;
    const Vec3 moved = at - askedAt;
    if (next->id() != routeTo || (groundDot(moved, moved) > kReaskMetres * kReaskMetres && now - askedTime >= kReaskSeconds)) {
        const bool sameGoal = next->id() == routeTo;
        routeTo = next->id();
        askedAt = at;
        askedTime = now;
        if (findNavPath(engine(), at, next->transform().position(), asked)) {
            pts.swap(asked);
            routeFrom = pts.front();
        } else if (!sameGoal) {
            // No way found: nothing is drawn, the marker and the pointer still show where to go.
            pts.clear();
        }
        // Otherwise the last way stays: off the streets (on a pavement between its lamps, say)
        // the bike's spot may have no way on, and the way from the kerb is still the one.
    }
    if (pts.empty()) return;
    // A corner is behind the bike once the bike is past it both ways: along the leg that came
    // to it and along the leg that leaves it. Between queries the line then still starts ahead.
    while (pts.size() > 2 && groundDot(at - pts[1], pts[2] - pts[1]) > 0 && groundDot(at - pts[1], pts[1] - routeFrom) > 0) {
        routeFrom = pts[1];
        pts.erase(pts.begin() + 1);
    }
    pts.front() = at;
}

void MissionHud::update() {
    char buf[48];
    const int count = mission->checkpointCount();
    const int reached = mission->checkpointsReached();
    if (mission->level() != shownLevel) {
        shownLevel = mission->level();
        std::snprintf(buf, sizeof buf, "LEVEL %d", shownLevel);
        levelText->text = buf;
    }
    if (reached != shownReached) {
        shownReached = reached;
        std::snprintf(buf, sizeof buf, "CHECKPOINT %d / %d", reached, count);
        checkpointText->text = buf;
    }

    GameObject* next = mission->nextCheckpoint();
    showOnlyNext(next);
    layRoute(next);
    int distance = -1;
    if (next && next->alive()) {
        const Vec3 d = next->transform().position() - gameObject().transform().position();
        distance = static_cast<int>(std::lround(std::sqrt(d.x * d.x + d.z * d.z)));
    }
    if (distance != shownDistance) {
        shownDistance = distance;
        if (distance < 0) {
            distanceText->text.clear();
        } else {
            std::snprintf(buf, sizeof buf, "%d m", distance);
            distanceText->text = buf;
        }
    }

    // The clock stops when the last checkpoint is reached.
    const double now = engine().time().timeSinceLevelLoad;
    if (finishedAt < 0 && count > 0 && reached == count) finishedAt = now;
    const long tenths = static_cast<long>((finishedAt < 0 ? now : finishedAt) * 10);
    if (tenths != shownTenths) {
        shownTenths = tenths;
        std::snprintf(buf, sizeof buf, "TIME %ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
        timeText->text = buf;
    }
}

}  // namespace bc

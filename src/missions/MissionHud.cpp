#include "missions/MissionHud.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"

namespace bc {

void MissionHud::describe(Fields<MissionHud>& f) {
    f.required("levelText", &MissionHud::levelText)
        .required("checkpointText", &MissionHud::checkpointText)
        .required("distanceText", &MissionHud::distanceText)
        .required("timeText", &MissionHud::timeText);
}

void MissionHud::start() {
    mission = gameObject().getComponent<MovePlayer>();
    if (!mission) throw SceneError("MissionHud on '" + gameObject().name() + "': the object has no MovePlayer");
}

void MissionHud::showOnlyNext(const GameObject* next) {
    for (GameObject* t : mission->targets) {
        if (!t || !t->alive()) continue;
        const bool on = t == next;
        if (auto* m = t->getComponent<MapMarker>(); m && m->enabled() != on) m->setEnabled(on);
        if (auto* b = t->getComponent<Beacon>(); b && b->enabled() != on) b->setEnabled(on);
    }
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

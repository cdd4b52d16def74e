#pragma once
// The way-finding readout of the play screen, beside the mission controller on the bike: the
// level, the checkpoints reached of all, the distance to the next one and the time ridden. It
// also shows the map marker and the beacon of the next checkpoint, and of no other, and lays the
// way there along the streets on the map route of its object, when it has one and the map shows
// it.
#include <vector>

#include "missions/MovePlayer.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {

class MissionHud : public Component {
public:
    UIText* levelText = nullptr;
    UIText* checkpointText = nullptr;
    UIText* distanceText = nullptr;
    UIText* timeText = nullptr;

    void start() override;
    void update() override;

    static void describe(Fields<MissionHud>& f);

private:
    void showOnlyNext(const GameObject* next);
    void layRoute(const GameObject* next);

    MovePlayer* mission = nullptr;
    // What the texts show, so that they are written only when it changes.
    int shownLevel = -1, shownReached = -1, shownDistance = -2;
    long shownTenths = -1;
    double finishedAt = -1;  // game time when the last checkpoint was reached

    MapRoute* route = nullptr;
    unsigned long routeDraws = 0;  // the route's draw count when last looked at
    ObjectId routeTo = 0;          // the checkpoint the route leads to
    Vec3 askedAt{0, 0, 0};         // where the bike stood when the way was last asked
    double askedTime = 0;          // and when
    Vec3 routeFrom{0, 0, 0};       // the corner before the route's first, passed or where it began
    std::vector<Vec3> asked;       // the last way asked for, before it becomes the route
};

}  // namespace bc

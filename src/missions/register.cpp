#include "missions/register.h"

#include "missions/BeaconFlash.h"
#include "missions/FollowPlayer.h"
#include "missions/MissionHud.h"
#include "missions/MovePlayer.h"

namespace bc {

void registerMissionComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<MovePlayer>("MovePlayer");
    r.add<FollowPlayer>("FollowPlayer");
    r.add<MissionHud>("MissionHud");
    r.add<BeaconFlash>("BeaconFlash");
}

}  // namespace bc

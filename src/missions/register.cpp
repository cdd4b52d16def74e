/*
 * Puts the three mission component types into the shared component registry, under the names an
 * EventCall can give.
 */
#include "missions/register.h"

#include "missions/FollowPlayer.h"
#include "missions/MissionHud.h"
#include "missions/MovePlayer.h"

namespace bc {

void registerMissionComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<MovePlayer>("MovePlayer");
    r.add<FollowPlayer>("FollowPlayer");
    r.add<MissionHud>("MissionHud");
}

}  // namespace bc

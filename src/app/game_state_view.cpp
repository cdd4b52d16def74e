/*
 * Gathers the stored keys, the mission trace and the bike trace into one JSON object, and answers
 * small questions about the mission by finding the scene's MovePlayer anew on each call. Adding
 * the state is not a pure read: missionTrace also takes the ad calls recorded so far.
 */
#include "app/game_state_view.h"

#include "app/mission_view.h"
#include "bike/BikeControl.h"
#include "bike/bike_trace.h"
#include "game/shared_state.h"
#include "missions/MovePlayer.h"
#include "app/mission_trace.h"
#include "platform/settings.h"

namespace bc {

void addGameState(Engine& engine, Json& out) {
    Json keys = Json::object();
    auto& s = engine.settings();
    // A key that was never stored is left out, so a reader can tell it from a stored 0.
    for (const char* k : {storeKeys::LevelNumber, storeKeys::UnlockedLevelNumber, storeKeys::isAdsPlay})
        if (s.hasKey(k)) keys[k] = s.getInt(k);
    if (s.hasKey(storeKeys::PP)) keys[storeKeys::PP] = s.getString(storeKeys::PP).value_or("");
    out["keys"] = std::move(keys);

    Json mission = missionTrace(engine);
    // Lifted out to stand beside "mission"; without the erase the moved-from entry would stay
    // there as null.
    out["flags"] = std::move(mission["flags"]);
    mission.erase("flags");
    out["mission"] = std::move(mission);

    if (const BikeControl* bike = engine.findObjectOfType<BikeControl>(false)) {
        Json b = bikeTrace(*bike);
        out["wheels"] = std::move(b["wheels"]);
        b.erase("wheels");
        out["bike"] = std::move(b);
    }
}

std::string levelOutcome(Engine& engine) {
    return outcomeOf(engine.findObjectOfType<MovePlayer>(false));
}

int missionLevel(Engine& engine) {
    const MovePlayer* mp = engine.findObjectOfType<MovePlayer>(false);
    return mp ? mp->level() : -1;
}

int missionStage(Engine& engine) {
    const MovePlayer* mp = engine.findObjectOfType<MovePlayer>(false);
    return mp ? mp->stage() : -1;
}

}  // namespace bc

/*
 * Turns the engine's state at the end of a run into JSON, and copies out the stored settings a
 * ride depends on. Replayed rides are compared with their recorded summary as a whole, so a field
 * added or computed differently here makes saved recordings count as different.
 */
#include "app/replay/ride_summary.h"

#include "app/game_state_view.h"
#include "bike/BikeControl.h"
#include "game/shared_state.h"
#include "missions/MovePlayer.h"
#include "platform/settings.h"

namespace bc {

Json runSummary(Engine& engine, const std::string& outcome, long frames, double seconds) {
    Json summary;
    summary["outcome"] = outcome.empty() ? "none" : outcome;
    summary["level"] = missionLevel(engine);
    summary["first"] = missionStage(engine);
    summary["scene"] = engine.sceneName();
    summary["seconds"] = seconds;
    summary["frames"] = frames;
    summary["physicsSteps"] = engine.time().fixedStepCount;
    return summary;
}

Json rideSummary(Engine& engine, const std::string& outcome, long frames, double seconds) {
    Json summary = runSummary(engine, outcome, frames, seconds);
    const MovePlayer* mission = engine.findObjectOfType<MovePlayer>(false);
    // A negative level time means there is none; it becomes null, as it does without a mission.
    summary["levelTime"] = mission && mission->levelTime() >= 0 ? Json(mission->levelTime()) : Json();
    const BikeControl* bike = engine.findObjectOfType<BikeControl>(false);
    if (bike) {
        const Vec3 p = bike->gameObject().transform().position();
        summary["bike"] = {p.x, p.y, p.z};
    } else {
        summary["bike"] = nullptr;
    }
    return summary;
}

Json rideSettings(const SettingsStore& store) {
    Json values = Json::object();
    for (const char* k : {storeKeys::LevelNumber, storeKeys::UnlockedLevelNumber, storeKeys::isAdsPlay, storeKeys::PP}) {
        // A missing key is left out, not filled with a default, and a value keeps its kind: text
        // if the store has text, else a whole number.
        if (!store.hasKey(k)) continue;
        if (const auto text = store.getString(k)) values[k] = *text;
        else values[k] = store.getInt(k);
    }
    return values;
}

}  // namespace bc

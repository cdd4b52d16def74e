#include "app/game_state_view.h"

#include "platform/settings.h"

namespace bc {

void addGameState(Engine& engine, Json& out) {
    Json keys = Json::object();
    auto& s = engine.settings();
    for (const char* k : {"LevelNumber", "UnlockedLevelNumber", "isAdsPlay"})
        if (s.hasKey(k)) keys[k] = s.getInt(k);
    if (auto pp = s.getString("PP")) keys["PP"] = *pp;
    out["keys"] = std::move(keys);
    out["flags"] = Json::object();
}

std::string levelOutcome(Engine&) { return {}; }
int missionLevel(Engine&) { return -1; }
int missionStage(Engine&) { return -1; }

}  // namespace bc

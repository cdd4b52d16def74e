#pragma once
// What the runner reads of the game's own state: the process-wide flags, the settings keys,
// the bike and the mission, and the level's outcome.
#include <string>

#include "platform/engine.h"
#include "platform/reflect.h"

namespace bc {

// Adds "flags", "keys" and, when the scene has them, "bike", "wheels" and "mission".
void addGameState(Engine& engine, Json& out);

// "complete" or "gameover" once the level's outcome panel shows, else empty.
std::string levelOutcome(Engine& engine);

// The level and checkpoint stage of the scene's mission controller, or -1 without one.
int missionLevel(Engine& engine);
int missionStage(Engine& engine);

}  // namespace bc

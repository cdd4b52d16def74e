#pragma once
#include "frontends/startup.h"

namespace bc {
// Registers every component type the scenes may use: the engine's, the kit's and the game's.
void registerAllComponents();
// The game as the front ends start it: its components, its start of a level, and the kit's
// controls and the game's for a front end with a player.
GameEntry gameEntry();
}  // namespace bc

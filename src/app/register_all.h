#pragma once
#include "frontends/startup.h"

namespace bc {
// Registers every component type the scenes may use: the engine's, the kit's and the game's.
void registerAllComponents();
// The game as the front ends start it: its components and its start of a level.
GameEntry gameEntry();
}  // namespace bc

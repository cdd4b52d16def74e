#pragma once
namespace bc {
// Registers every component type the scenes may use: the engine's, the kit's and the game's.
void registerAllComponents();
}  // namespace bc

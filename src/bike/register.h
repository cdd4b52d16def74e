#pragma once

namespace bc {

// Registers "BikeControl" with the component registry; safe to call more than once.
void registerBikeComponents();

}  // namespace bc

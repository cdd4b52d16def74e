#pragma once
// More police cars for the benchmarks: copies of the scene's first pursuer, placed on the
// navigation mesh round the scene's own, so that the cost per pursuer can be measured.
#include <stdexcept>

#include "platform/engine.h"

namespace bc::bench {

// Adds copies until the scene has `total` pursuers; the places are the same on every run.
// Each stands on the ground the scene's pursuers stand on, clear of the other cars, with a way
// on the mesh to the bike. Returns how many it added: none in a scene without pursuers. Throws
// std::runtime_error when the mesh has no room for them all.
int addPursuers(Engine& engine, int total);

}  // namespace bc::bench

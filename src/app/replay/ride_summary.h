#pragma once
// The line a run ends with, for `bikechase sim` and for a recorded ride.
#include <string>

#include "engine/core/engine_loop.h"
#include "platform/reflect.h"

namespace bc {

// outcome ("none" for none), level, first (the mission's stage), scene, seconds, frames and
// physicsSteps.
Json runSummary(Engine& engine, const std::string& outcome, long frames, double seconds);
// The run's summary and where the ride ended: levelTime (null unless the level was completed)
// and bike [x, y, z] (null with no bike).
Json rideSummary(Engine& engine, const std::string& outcome, long frames, double seconds);

// The settings a ride depends on, as they are in the store now.
Json rideSettings(const SettingsStore& store);

}  // namespace bc

#pragma once
// The mission's and the play controls' state for the headless runner's trace.
#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace bc {

// {"levelNumber", "first"} of the scene's MovePlayer (null without one), "temp" of its
// GamePlayManager, "objects": the active state of every panel and camera the sequences switch,
// by field name, "flags": the process-wide flags, and "ads": what the advertising controller
// did since the previous call.
nlohmann::json missionTrace(Engine& engine);

}  // namespace bc

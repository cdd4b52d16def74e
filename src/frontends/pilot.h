#pragma once
// A rider in the player's place (the autopilot): it attaches to the input that code sets, the
// same in every front end, and takes its turn before each frame.
#include "engine/headless/scripted_input.h"
#include "engine/core/engine_loop.h"

namespace bc {

class Pilot {
public:
    virtual ~Pilot() = default;
    virtual void attach(EngineLoop& engine, ScriptedInput& input) = 0;
    // Looks and sets the controls for the coming frame.
    virtual void frame() = 0;
};

}  // namespace bc

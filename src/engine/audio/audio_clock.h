#pragma once
// Plays the sound sources' clocks forward, headless as in the window: each playing source
// advances by the real frame time (sound does not slow with the game's time scale) at its
// pitch, and a one-shot stops when its clip has played out.
#include "engine/core/system.h"

namespace bc {

class AudioClockSystem : public EngineSystem {
public:
    void afterUpdate(Engine& engine) override;
};

// Adds the system to an engine unless it has one.
void installAudioClock(Engine& engine);

}  // namespace bc

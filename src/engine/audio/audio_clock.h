#pragma once
// Plays the sound sources' clocks forward, headless as in the window: each playing source
// advances by the real frame time (sound does not slow with the game's time scale) at its
// pitch, and a one-shot stops when its clip has played out.
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace bc {

class AudioSource;
class EngineLoop;

class AudioClockSystem : public EngineSystem {
public:
    void componentAdded(Engine& engine, Component& c) override;
    void afterUpdate(Engine& engine) override;

private:
    // The sources, found once when they are added; an entry whose object is gone is dropped
    // without touching its pointer. The length of the clip it last played is kept: looking a
    // clip up by its name for every source every frame cost more than the clocks.
    struct Entry {
        ObjectId id;
        AudioSource* source;
        std::string clip;
        float length = 0;
        bool measured = false;
    };
    std::vector<Entry> sources_;
};

// Adds the system to an engine unless it has one.
void installAudioClock(EngineLoop& engine);

}  // namespace bc

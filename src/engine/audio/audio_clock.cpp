#include "engine/audio/audio_clock.h"

#include <algorithm>
#include <memory>

#include "engine/audio/clip_library.h"
#include "engine/core/engine_loop.h"
#include "platform/presentation.h"

namespace bc {

void AudioClockSystem::componentAdded(Engine&, Component& c) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) sources_.emplace_back(c.gameObject().id(), s);
}

void AudioClockSystem::afterUpdate(Engine& engine) {
    const auto& clips = audio::ClipLibrary::instance();
    const float dt = engine.time().unscaledDeltaTime;
    bool gone = false;
    for (auto& [id, s] : sources_) {
        GameObject* o = engine.find(id);
        if (!o) {
            gone = true;
            continue;
        }
        if (!s->isPlaying()) continue;
        const float length = clips.length(s->clip);
        // A one-shot with nothing to play is over at once; a loop of nothing plays on.
        if (length <= 0 && !s->loop) {
            s->stop();
            continue;
        }
        // An inactive object's source holds its place, as a paused one does.
        if (!o->activeInHierarchy() || !s->enabled()) continue;
        s->advance(dt, length);
    }
    if (gone)
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                      [&](const auto& e) { return engine.find(e.first) == nullptr; }),
                       sources_.end());
}

void installAudioClock(EngineLoop& engine) {
    if (!engine.system<AudioClockSystem>()) engine.addSystem(std::make_unique<AudioClockSystem>());
}

}  // namespace bc

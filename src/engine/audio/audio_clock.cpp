#include "engine/audio/audio_clock.h"

#include <memory>

#include "engine/audio/clip_library.h"
#include "platform/engine.h"
#include "platform/presentation.h"

namespace bc {

void AudioClockSystem::afterUpdate(Engine& engine) {
    const auto& clips = audio::ClipLibrary::instance();
    const float dt = engine.time().unscaledDeltaTime;
    for (GameObject* o : engine.objects()) {
        if (!o->alive()) continue;
        // Not getComponents: its list would be a heap allocation per object every frame.
        for (const auto& c : o->components()) {
            auto* s = dynamic_cast<AudioSource*>(c.get());
            if (!s || !s->isPlaying()) continue;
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
    }
}

void installAudioClock(Engine& engine) {
    if (!engine.system<AudioClockSystem>()) engine.addSystem(std::make_unique<AudioClockSystem>());
}

}  // namespace bc

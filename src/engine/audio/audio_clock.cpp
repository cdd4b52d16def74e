/*
 * Moves playing audio sources forward by each frame's unscaled time. componentAdded collects the
 * AudioSources, and afterUpdate advances them or stops those with nothing to play, then drops
 * entries whose object is gone.
 */
#include "engine/audio/audio_clock.h"

#include <algorithm>
#include <memory>

#include "engine/audio/clip_library.h"
#include "engine/core/engine_loop.h"
#include "platform/presentation.h"

namespace bc {

void AudioClockSystem::componentAdded(Engine&, Component& c) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) sources_.push_back({c.gameObject().id(), s, {}});
}

void AudioClockSystem::afterUpdate(Engine& engine) {
    const auto& clips = audio::ClipLibrary::instance();
    const float dt = engine.time().unscaledDeltaTime;
    bool gone = false;
    for (Entry& e : sources_) {
        // Looked up by id before e.source is touched, since that pointer must not be used once its
        // object is gone.
        GameObject* o = engine.find(e.id);
        if (!o) {
            gone = true;
            continue;
        }
        AudioSource* s = e.source;
        if (!s->isPlaying()) continue;
        // The length is kept between frames and asked for again only when the source has been
        // given another clip.
        if (!e.measured || e.clip != s->clip) {
            e.clip = s->clip;
            e.length = clips.length(s->clip);
            e.measured = true;
        }
        const float length = e.length;
        // A one-shot with nothing to play is over at once; a loop of nothing plays on.
        if (length <= 0 && !s->loop) {
            s->stop();
            continue;
        }
        // An inactive object's source holds its place, as a paused one does.
        if (!o->activeInHierarchy() || !s->enabled()) continue;
        s->advance(dt, length);
    }
    // Entries are erased after the loop, because erasing inside it would invalidate the iteration.
    if (gone)
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                      [&](const Entry& e) { return engine.find(e.id) == nullptr; }),
                       sources_.end());
}

// Can be called repeatedly: a second clock would advance the same sources twice a frame, so one is
// added only when there is none.
void installAudioClock(EngineLoop& engine) {
    if (!engine.system<AudioClockSystem>()) engine.addSystem(std::make_unique<AudioClockSystem>());
}

}  // namespace bc

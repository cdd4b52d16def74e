#include "frontends/window/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/audio/clip_library.h"
#include "engine/render/frame_view.h"
#include "platform/engine.h"
#include "platform/presentation.h"

namespace bc {

namespace {
bool g_alTouched = false;  // OpenAL Soft reads its configuration once, at its first call

// The clips are made at half the device's usual rate; a plain resampler mirrors what they hold
// into the top of the band as a faint hiss. The best band-limited one it offers, or -1.
int bandLimitedResampler() {
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return -1;
    auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    if (!nameOf) return -1;
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    int best = -1;
    for (ALint i = 0; i < count; ++i) {
        const ALchar* name = nameOf(AL_RESAMPLER_NAME_SOFT, i);
        // They come from the plainest to the finest.
        if (name && std::string(name).find("Sinc") != std::string::npos) best = i;
    }
    return best;
}
}

bool OpenAlAudio::routeToWaveFile(const std::string& file) {
    if (g_alTouched) return false;
    const auto conf = std::filesystem::temp_directory_path() / ("bikechase-alsoft-" + std::to_string(::getpid()) + ".conf");
    std::ofstream out(conf);
    out << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n[wave]\nfile = "
        << std::filesystem::absolute(file).string() << "\n";
    out.close();
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

OpenAlAudio::OpenAlAudio(const AudioOptions& options) : options_(options) {
    if (!options_.recordFile.empty() && !routeToWaveFile(options_.recordFile))
        std::fprintf(stderr, "bikechase: audio already started; cannot record to %s\n", options_.recordFile.c_str());
    // The clips are made before the device opens, so that making them holds up no frame and
    // no recording starts with a gap.
    audio::ClipLibrary::instance();
    g_alTouched = true;
    // Our own line says it when there is no device; OpenAL Soft's would repeat it.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    device_ = alcOpenDevice(nullptr);
    // OpenAL Soft has read its configuration by now.
    if (const char* conf = std::getenv("ALSOFT_CONF"); conf && std::string(conf).find("bikechase-alsoft-") != std::string::npos)
        std::filesystem::remove(conf);
    if (device_) context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        std::fprintf(stderr, "bikechase: no audio device; the game runs silent\n");
        if (context_) alcDestroyContext(context_);
        if (device_) alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
        return;
    }
    const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    resampler_ = bandLimitedResampler();
    alGenSources(static_cast<ALsizei>(uiSources_.size()), uiSources_.data());
    if (alGetError() != AL_NO_ERROR) uiSources_ = {};
    for (unsigned src : uiSources_) {
        if (!src) continue;
        useResampler(src);
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0);
    }
}

OpenAlAudio::~OpenAlAudio() {
    if (!context_) return;
    for (auto& [key, v] : voices_) release(v);
    voices_.clear();
    for (unsigned& src : uiSources_)
        if (src) alDeleteSources(1, &src);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);  // the wave driver finishes its file here
}

unsigned OpenAlAudio::bufferFor(const std::string& clipName) {
    auto it = buffers_.find(clipName);
    if (it != buffers_.end()) return it->second;
    const audio::Clip* clip = audio::ClipLibrary::instance().find(clipName);
    unsigned b = 0;
    if (clip && !clip->samples.empty()) {
        std::vector<ALshort> pcm(clip->samples.size());
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<ALshort>(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f);
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), audio::kSampleRate);
    }
    buffers_[clipName] = b;
    return b;
}

void OpenAlAudio::release(Voice& v) {
    if (!v.source) return;
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    v.source = 0;
}

void OpenAlAudio::useResampler(unsigned source) const {
    if (resampler_ >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler_);
}

void OpenAlAudio::play(UiSound sound) {
    const unsigned src = context_ ? uiSources_[nextUiSource_] : 0;
    if (!src) return;
    nextUiSource_ = (nextUiSource_ + 1) % uiSources_.size();
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(bufferFor(sound == UiSound::Press ? "ui_press" : "ui_move")));
    alSourcef(src, AL_GAIN, mix_.gain(audio::VolumeGroup::Ui, 1, gameVolume_));
    alSourcePlay(src);
}

void OpenAlAudio::sceneUnloading(Engine&) {
    for (auto& [key, v] : voices_) release(v);
    voices_.clear();
}

void OpenAlAudio::afterUpdate(Engine& engine) {
    if (!context_) return;
    // The listener: on the drawn camera, OpenAL's right-handed axes (z flipped).
    const render::CameraView cam = render::activeCamera(engine, 16.0f / 9.0f);
    alListener3f(AL_POSITION, cam.position.x, cam.position.y, -cam.position.z);
    const Mat4 inv = glm::inverse(cam.view);
    const Vec3 fwd = -Vec3(inv[2]), up = Vec3(inv[1]);  // in view space the camera looks down -z
    const ALfloat orientation[6] = {fwd.x, fwd.y, -fwd.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, options_.mute ? 0.0f : 1.0f);
    gameVolume_ = engine.volume();

    std::map<Key, Voice> kept;
    for (GameObject* o : engine.objectsWith<AudioSource>()) {
        if (!o->alive()) continue;
        int index = 0;
        for (AudioSource* s : o->getComponents<AudioSource>()) {
            const Key key{o->id(), index++};
            Voice v;
            if (auto it = voices_.find(key); it != voices_.end()) {
                v = it->second;
                voices_.erase(it);
            }
            if (!v.source) {
                alGenSources(1, &v.source);
                if (alGetError() != AL_NO_ERROR) { v.source = 0; continue; }
                useResampler(v.source);
            }
            const unsigned src = v.source;
            if (v.clip != s->clip) {
                alSourceStop(src);
                alSourcei(src, AL_BUFFER, static_cast<ALint>(bufferFor(s->clip)));
                v.clip = s->clip;
                v.playCount = -1;
            }
            // A group set by code that is none of the mix's plays as an effect.
            const auto group = audio::parseVolumeGroup(s->group).value_or(audio::VolumeGroup::Effects);
            alSourcef(src, AL_PITCH, std::clamp(s->pitch, 0.05f, 8.0f));
            alSourcei(src, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            if (s->spatialBlend > 0) {
                const Vec3 p = o->transform().position();
                alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
                alSource3f(src, AL_POSITION, p.x, p.y, -p.z);
                alSourcef(src, AL_REFERENCE_DISTANCE, 6.0f);
                alSourcef(src, AL_ROLLOFF_FACTOR, s->spatialBlend);
            } else {
                alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
                alSource3f(src, AL_POSITION, 0, 0, 0);
                alSourcef(src, AL_ROLLOFF_FACTOR, 0);
            }
            ALint state = AL_STOPPED;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            const bool audible = o->activeInHierarchy() && s->enabled();
            // play() starts the clip from its beginning, also while it plays.
            const bool starts = s->isPlaying() && audible && s->playCount() != v.playCount;
            v.playing = starts ? 0.0f : v.playing + engine.time().unscaledDeltaTime;
            // Set before it starts, so that nothing of it is heard at another gain.
            alSourcef(src, AL_GAIN, mix_.gain(group, s->volume, gameVolume_) * audio::fadeIn(group, v.playing));
            if (!s->isPlaying()) {
                if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(src);
                v.playCount = s->playCount();
            } else if (!audible) {
                if (state == AL_PLAYING) alSourcePause(src);
            } else if (starts) {
                alSourceRewind(src);
                alSourcePlay(src);
                v.playCount = s->playCount();
            } else if (state == AL_PAUSED) {
                alSourcePlay(src);
            }
            kept.emplace(key, v);
        }
    }
    for (auto& [key, v] : voices_) release(v);  // their sources' objects are gone
    voices_ = std::move(kept);
}

}  // namespace bc

#pragma once
// Plays the scene's sound sources on OpenAL Soft: each AudioSource gets an OpenAL source that
// follows its clip, play and stop, pitch, looping and, when spatialBlend > 0, its place in the
// world, at the gain the mix gives its volume, its group and the engine's volume. The listener
// sits on the drawn camera. The UI's own sounds play beside the scene's, in the "ui" group.
// Without an audio device the game runs silent and says so once.
#include <array>
#include <map>
#include <string>
#include <utility>

#include "engine/audio/audio_mix.h"
#include "engine/core/system.h"
#include "frontends/window/ui_sound.h"
#include "platform/object.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace bc {

struct AudioOptions {
    std::string recordFile;  // write what is heard to this WAV file (OpenAL's wave driver)
    bool mute = false;       // listener gain 0 whatever the game's volume
};

class OpenAlAudio : public EngineSystem {
public:
    explicit OpenAlAudio(const AudioOptions& options);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    bool available() const { return context_ != nullptr; }
    const std::string& deviceName() const { return deviceName_; }

    // The player's volumes; a change is heard from the next frame on.
    const audio::Mix& mix() const { return mix_; }
    void setMix(const audio::Mix& mix) { mix_ = mix; }
    void setMasterVolume(float v) { mix_.setMaster(v); }
    void setVolume(audio::VolumeGroup group, float v) { mix_.setGroup(group, v); }

    // Starts a UI sound at once, at the gain the mix gives it now; scene loads do not cut it.
    void play(UiSound sound);

    // Brings OpenAL in step with the engine's sound sources; called once a frame.
    void afterUpdate(Engine& engine) override;
    void sceneUnloading(Engine& engine) override;

    // Points OpenAL Soft's wave driver at `file`. Must run before the process's first OpenAL
    // call; later calls return false and leave the first file in force.
    static bool routeToWaveFile(const std::string& file);

private:
    struct Voice {
        unsigned source = 0;
        std::string clip;
        long playCount = -1;
        float playing = 0;  // real seconds since it started, for its fade-in
    };
    using Key = std::pair<ObjectId, int>;
    unsigned bufferFor(const std::string& clip);
    void release(Voice& v);
    void useResampler(unsigned source) const;

    AudioOptions options_;
    audio::Mix mix_;
    float gameVolume_ = 1;  // the engine's volume at the last frame
    std::array<unsigned, 4> uiSources_{};  // taken in turn, so that quick presses overlap
    std::size_t nextUiSource_ = 0;
    int resampler_ = -1;  // the sources' resampler; -1: OpenAL's default
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::string deviceName_;
    std::map<std::string, unsigned> buffers_;
    std::map<Key, Voice> voices_;
};

}  // namespace bc

#pragma once
// Plays the scene's sound sources on OpenAL Soft: each AudioSource gets an OpenAL source that
// follows its clip, play and stop, volume, pitch, looping and, when spatialBlend > 0, its
// place in the world; the listener sits on the drawn camera with the engine's volume as gain.
// Without an audio device the game runs silent and says so once.
#include <map>
#include <string>
#include <utility>

#include "engine/core/system.h"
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

    // The player's volumes, 0 .. 1: `master` over everything, and one per sound group
    // ("engine", "effects", "siren", "music", "ui"); a group not named plays at full volume.
    void setVolumes(float master, std::map<std::string, float, std::less<>> groups) {
        master_ = master;
        groups_ = std::move(groups);
    }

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
        bool paused = false;
    };
    using Key = std::pair<ObjectId, int>;
    unsigned bufferFor(const std::string& clip);
    void release(Voice& v);

    AudioOptions options_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::string deviceName_;
    std::map<std::string, unsigned> buffers_;
    std::map<Key, Voice> voices_;
    float master_ = 1;
    std::map<std::string, float, std::less<>> groups_;
};

}  // namespace bc

// What a player hears, recorded through OpenAL Soft's wave-file driver while the engine runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include "app/register_all.h"
#include "bike/BikeControl.h"
#include "engine/audio/audio_clock.h"
#include "engine/physics/register.h"
#include "engine/audio/spectrum.h"
#include "frontends/window/openal_audio.h"
#include "platform/presentation.h"
#include "support/headless_engine.h"
#include "wav_file.h"

namespace bc {
namespace {

namespace fs = std::filesystem;

// OpenAL Soft reads its configuration once per process, so every recording of this program
// goes to one file, which each test moves away when it is done.
const fs::path& recordingFile() {
    static const fs::path file = [] {
        const fs::path dir = fs::temp_directory_path() / ("bc-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path f = dir / "recording.wav";
        OpenAlAudio::routeToWaveFile(f.string());
        return f;
    }();
    return file;
}

// A stretch of the recording: what is set on the one sound source, or on the mix, at its start.
struct Stage {
    float seconds;
    std::function<void(AudioSource&, OpenAlAudio&)> set;
};

Stage pitch(float p, float seconds) {
    return {seconds, [p](AudioSource& s, OpenAlAudio&) { s.pitch = p; }};
}
Stage playing(const char* clip, const char* group, float volume, float seconds) {
    return {seconds, [=](AudioSource& s, OpenAlAudio&) {
                s.clip = clip;
                s.group = group;
                s.volume = volume;
            }};
}

// Plays one looping source (the revving engine unless a stage says otherwise) through the
// stages in real time (the wave driver keeps the clock) and returns the recording.
test::WavData record(const std::vector<Stage>& stages, float volume, bool mute) {
    recordingFile();
    test::WavData wav;
    {
        test::HeadlessEngine h;
        installAudioClock(*h);
        auto audio = std::make_unique<OpenAlAudio>(AudioOptions{"", mute});
        if (!audio->available()) {
            wav.error = "no OpenAL device";
            return wav;
        }
        OpenAlAudio& mix = *audio;
        h->addSystem(std::move(audio));
        h->setVolume(volume);
        auto& source = h->createObject("Speaker").addComponent<AudioSource>();
        source.clip = "engine_high";
        source.group = "engine";
        source.loop = true;
        source.play();
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        double elapsed = 0;
        for (const Stage& s : stages) {
            s.set(source, mix);
            const double until = elapsed + s.seconds;
            while ((elapsed = std::chrono::duration<double>(clock::now() - start).count()) < until) {
                h.run(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }  // the engine goes, and with it the device: the driver finishes the file
    wav = test::readWav(recordingFile().string());
    fs::remove(recordingFile());
    return wav;
}

std::vector<float> slice(const test::WavData& w, double from, double to) {
    const auto a = static_cast<std::size_t>(from * w.sampleRate), b = static_cast<std::size_t>(to * w.sampleRate);
    if (a >= w.mono.size()) return {};
    return std::vector<float>(w.mono.begin() + a, w.mono.begin() + std::min(b, w.mono.size()));
}

TEST(RecordedAudio, DominantFrequencyOfTheEngineRisesWithItsSpeed) {
    // Pitch is what the bike's engine speed sets (low revs 0.6, shift-up revs 1.6).
    const float pitches[] = {0.6f, 1.0f, 1.6f};
    const std::vector<Stage> stages{pitch(pitches[0], 1.5f), pitch(pitches[1], 1.5f), pitch(pitches[2], 1.5f)};
    const test::WavData wav = record(stages, 1.0f, false);
    if (wav.error == "no OpenAL device") GTEST_SKIP() << "OpenAL Soft could not open its wave-file driver";
    ASSERT_TRUE(wav.error.empty()) << wav.error;
    ASSERT_GE(wav.seconds(), 4.0);
    const float fundamental = 110;  // engine_high
    float previous = 0;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const auto part = slice(wav, i * 1.5 + 0.4, i * 1.5 + 1.2);
        ASSERT_FALSE(part.empty());
        EXPECT_GT(audio::rms(part.data(), part.size()), 0.02f) << "stage " << i << " is silent";
        const float f = audio::dominantFrequency(part.data(), part.size(), wav.sampleRate, 30, 600, 2);
        EXPECT_NEAR(f, fundamental * pitches[i], 8.0f) << "stage " << i;
        EXPECT_GT(f, previous) << "stage " << i;
        previous = f;
    }
}

TEST(RecordedAudio, MutedTheRecordingIsSilent) {
    struct Case {
        const char* what;
        float volume;
        bool mute;
    };
    for (Case c : {Case{"game volume 0", 0.0f, false}, Case{"--mute", 1.0f, true}}) {
        const test::WavData wav = record({pitch(1.0f, 1.5f)}, c.volume, c.mute);
        if (wav.error == "no OpenAL device") GTEST_SKIP() << "OpenAL Soft could not open its wave-file driver";
        ASSERT_TRUE(wav.error.empty()) << wav.error;
        ASSERT_GE(wav.seconds(), 1.0) << c.what;
        EXPECT_LT(audio::rms(wav.mono.data(), wav.mono.size()), 1e-4f) << c.what;
    }
}

float levelOf(const test::WavData& wav, double from, double to) {
    const auto part = slice(wav, from, to);
    return audio::rms(part.data(), part.size());
}

// As a player hears them at the volumes the game plays them with: the engine on top, the skid
// under it, the music under both; and the skid's hiss stays out of the top of the band.
TEST(RecordedAudio, EngineOnTopSkidBelowItMusicUnderBothAndNoHissUpTop) {
    const test::WavData wav = record({playing("engine_high", "engine", 0.5f, 1.5f), playing("skid", "effects", 1.0f, 1.5f),
                                      playing("music_ride", "music", 0.5f, 3.0f)},
                                     1.0f, false);
    if (wav.error == "no OpenAL device") GTEST_SKIP() << "OpenAL Soft could not open its wave-file driver";
    ASSERT_TRUE(wav.error.empty()) << wav.error;
    ASSERT_GE(wav.seconds(), 5.5);
    const float engine = levelOf(wav, 0.3, 1.3), skid = levelOf(wav, 1.8, 2.8), music = levelOf(wav, 3.3, 5.8);
    EXPECT_GT(skid, 0.01f) << "the skid is silent";
    EXPECT_GT(music, 0.01f) << "the music is silent";
    EXPECT_LT(skid, 0.8f * engine) << "skid " << skid << ", engine " << engine;
    EXPECT_LT(music, 0.6f * engine) << "music " << music << ", engine " << engine;
    const auto skidding = slice(wav, 1.8, 2.8);
    EXPECT_LT(audio::bandShare(skidding.data(), skidding.size(), wav.sampleRate, 12000, 24000), 1e-4f);
}

// The player's volumes turn what is heard down as they are set, while the game runs.
TEST(RecordedAudio, GroupAndMasterVolumesSetAtRunTimeScaleWhatIsHeard) {
    const auto both = [](float master, float group) {
        return [=](AudioSource&, OpenAlAudio& a) {
            a.setMasterVolume(master);
            a.setVolume(audio::VolumeGroup::Engine, group);
        };
    };
    const test::WavData wav = record({{1.5f, both(1, 1)}, {1.5f, both(1, 0.25f)}, {1.5f, both(0.5f, 0.5f)}, {1.5f, both(1, 0)}},
                                     1.0f, false);
    if (wav.error == "no OpenAL device") GTEST_SKIP() << "OpenAL Soft could not open its wave-file driver";
    ASSERT_TRUE(wav.error.empty()) << wav.error;
    ASSERT_GE(wav.seconds(), 5.5);
    const float full = levelOf(wav, 0.4, 1.3);
    ASSERT_GT(full, 0.02f);
    EXPECT_NEAR(levelOf(wav, 1.9, 2.8) / full, 0.25f, 0.03f) << "engine group at 0.25";
    EXPECT_NEAR(levelOf(wav, 3.4, 4.3) / full, 0.25f, 0.03f) << "master and group at 0.5";
    EXPECT_LT(levelOf(wav, 4.9, 5.8), 1e-4f) << "engine group at 0";
}

// The real bike on the test track, throttle open: while its engine speeds up in a gear, the
// engine sound it plays goes up with it.
TEST(RecordedAudio, TheBikesEngineSoundRisesAsItsEngineSpeedsUp) {
    recordingFile();
    struct Sample {
        double t;
        float rpm;
        float pitch;
        int gear;
    };
    std::vector<Sample> samples;
    {
        registerAllComponents();
        registerPhysicsComponents();
        test::HeadlessEngine h;
        installPhysicsAndNavigation(*h);
        installAudioClock(*h);
        using clock = std::chrono::steady_clock;
        auto audio = std::make_unique<OpenAlAudio>(AudioOptions{});
        // The recording starts here, so its times count from here; loading the track takes a
        // while on a busy machine.
        const auto start = clock::now();
        if (!audio->available()) GTEST_SKIP() << "OpenAL Soft could not open its wave-file driver";
        h->addSystem(std::move(audio));
        h->loadSceneFile(std::string(BC_ASSET_DIR) + "/scenes/test-track.json");
        BikeControl* bike = h->findObjectOfType<BikeControl>();
        ASSERT_NE(bike, nullptr);
        h.input->setAxis("Vertical", 1);
        double t = std::chrono::duration<double>(clock::now() - start).count();
        // The game keeps the wall clock, as in the window: each frame is as long as it took.
        double last = t;
        while (h->time().time < 8.0 && t < 60.0) {
            t = std::chrono::duration<double>(clock::now() - start).count();
            h.run(1, static_cast<float>(std::max(1e-3, t - last)));
            last = t;
            samples.push_back({t, bike->motorRPM, bike->bikeSounds.HighEngine->pitch, bike->currentGear});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const test::WavData wav = test::readWav(recordingFile().string());
    fs::remove(recordingFile());
    ASSERT_TRUE(wav.error.empty()) << wav.error;
    // Within one forward gear, the stretch where the engine speeds up the most: a short
    // window where it is slowest and a later one where it is fastest. Near idle the game's mix
    // plays the idle loop, whose pitch never moves, and it fades out frame by frame (slower on a
    // busy machine); from 2000 rpm on the revving loops carry it.
    const float kRevving = 2000;
    const double w = 0.5;
    struct Pick {
        double early = 0, late = 0;
        float rpmEarly = 0, rpmLate = 0, pitchEarly = 1, pitchLate = 1;
        int gear = 0;
    } best;
    for (std::size_t i = 0; i < samples.size();) {
        std::size_t j = i;
        while (j + 1 < samples.size() && samples[j + 1].gear == samples[i].gear) ++j;
        if (samples[i].gear >= 1)
            for (std::size_t a = i; a <= j; ++a)
                for (std::size_t b = a; b <= j; ++b) {
                    if (samples[a].t - w / 2 < samples[i].t || samples[b].t + w / 2 > samples[j].t) continue;
                    if (samples[b].t - samples[a].t < w || samples[a].rpm < kRevving) continue;
                    if (samples[b].rpm - samples[a].rpm > best.rpmLate - best.rpmEarly)
                        best = {samples[a].t, samples[b].t, samples[a].rpm, samples[b].rpm, samples[a].pitch, samples[b].pitch,
                                samples[i].gear};
                }
        i = j + 1;
    }
    ASSERT_GT(best.rpmLate, best.rpmEarly + 300) << "the engine never sped up in a gear";
    const float rpmEarly = best.rpmEarly, rpmLate = best.rpmLate;
    const auto early = slice(wav, best.early - w / 2, best.early + w / 2);
    const auto late = slice(wav, best.late - w / 2, best.late + w / 2);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    const float fEarly = audio::dominantFrequency(early.data(), early.size(), wav.sampleRate, 30, 400, 2);
    const float fLate = audio::dominantFrequency(late.data(), late.size(), wav.sampleRate, 30, 400, 2);
    EXPECT_GT(fLate, fEarly + 4) << "rpm " << rpmEarly << " -> " << rpmLate << ": " << fEarly << " Hz -> " << fLate << " Hz";
    // And it follows the pitch the bike gives its revving loop.
    EXPECT_NEAR(fLate / fEarly, best.pitchLate / best.pitchEarly, 0.04)
        << "pitch " << best.pitchEarly << " -> " << best.pitchLate << ": " << fEarly << " Hz -> " << fLate << " Hz";
}

}  // namespace
}  // namespace bc

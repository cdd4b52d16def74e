#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/audio_clock.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/spectrum.h"
#include "platform/presentation.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

using audio::ClipLibrary;

struct ClipCase {
    const char* name;
    float minLength, maxLength;
    bool loopable;
};

class ClipShape : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipShape, HasItsLengthLevelAndJoin) {
    const ClipCase& c = GetParam();
    const audio::Clip* clip = ClipLibrary::instance().find(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_GE(clip->length(), c.minLength);
    EXPECT_LE(clip->length(), c.maxLength);
    EXPECT_EQ(clip->loopable, c.loopable);
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(audio::rms(clip->samples.data(), clip->samples.size()), 0.02f) << "practically silent";
    // Ends quiet (one-shot) or where it starts (loop): no click at the seam.
    const float first = clip->samples.front(), last = clip->samples.back();
    if (c.loopable) {
        // The step across the seam is no bigger than the largest step inside the clip.
        float maxStep = 0;
        for (std::size_t i = 1; i < clip->samples.size(); ++i)
            maxStep = std::max(maxStep, std::fabs(clip->samples[i] - clip->samples[i - 1]));
        EXPECT_LE(std::fabs(first - last), maxStep * 1.01f);
    } else {
        EXPECT_LT(std::fabs(last), 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(AllClips, ClipShape,
                         ::testing::Values(ClipCase{"engine_idle", 0.9f, 1.1f, true},
                                           ClipCase{"engine_low", 0.9f, 1.1f, true},
                                           ClipCase{"engine_high", 0.9f, 1.1f, true},
                                           ClipCase{"crash", 0.3f, 1.0f, false},
                                           ClipCase{"explosion", 1.0f, 3.0f, false},
                                           ClipCase{"nitro", 0.5f, 2.0f, true},
                                           ClipCase{"gear_switch", 0.05f, 0.3f, false},
                                           ClipCase{"click", 0.02f, 0.2f, false},
                                           ClipCase{"siren", 1.0f, 3.0f, true},
                                           ClipCase{"ground", 0.5f, 2.0f, true},
                                           ClipCase{"skid", 0.5f, 2.0f, true},
                                           ClipCase{"ui_press", 0.05f, 0.3f, false},
                                           ClipCase{"ui_move", 0.02f, 0.2f, false},
                                           ClipCase{"music_menu", 8.0f, 40.0f, true},
                                           ClipCase{"music_ride", 8.0f, 40.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipLibrary, EngineLoopsSoundAtTheirFundamentalAndRiseIdleLowHigh) {
    float previous = 0;
    for (const char* name : {"engine_idle", "engine_low", "engine_high"}) {
        const audio::Clip* clip = ClipLibrary::instance().find(name);
        ASSERT_NE(clip, nullptr);
        const float f = audio::dominantFrequency(clip->samples.data(), clip->samples.size(), audio::kSampleRate, 20, 1000);
        EXPECT_NEAR(f, clip->fundamental, 2.0f) << name;
        EXPECT_GT(f, previous) << name;
        previous = f;
    }
}

const audio::Clip& clip(const char* name) {
    const audio::Clip* c = ClipLibrary::instance().find(name);
    if (!c) throw std::runtime_error(std::string("no clip ") + name);
    return *c;
}

// The wheels' noises are kept to the low and middle band: at the clips' rate nothing can lie
// above 11 kHz, and with the top octave of that rate nearly empty the device's resampling has
// nothing to mirror above 12 kHz either.
TEST(ClipLibrary, TheWheelsHissStaysBelowTheTopOctave) {
    for (const char* name : {"skid", "ground"}) {
        const audio::Clip& c = clip(name);
        EXPECT_LT(audio::bandShare(c.samples.data(), c.samples.size(), audio::kSampleRate, 5500, 12000), 1e-3f) << name;
        EXPECT_LT(audio::bandShare(c.samples.data(), c.samples.size(), audio::kSampleRate, 8000, 12000), 2e-4f) << name;
    }
}

// At the loudest the bike plays it (volume 1), a skid is quieter than any engine loop at the
// volume the bike rides it with (0.5).
TEST(ClipLibrary, TheSkidSitsBelowTheEngine) {
    const audio::Clip& skid = clip("skid");
    const float skidLevel = audio::rms(skid.samples.data(), skid.samples.size());
    for (const char* name : {"engine_idle", "engine_low", "engine_high"}) {
        const audio::Clip& engine = clip(name);
        EXPECT_LT(skidLevel, 0.5f * audio::rms(engine.samples.data(), engine.samples.size())) << name;
    }
}

// Played in a loop, the music's end runs into its start as any sample runs into the next: the
// step there is no bigger than the steps the music takes anywhere else, and it does not fall
// silent there.
TEST(ClipLibrary, MusicLoopsJoinWithoutAClick) {
    for (const char* name : {"music_menu", "music_ride"}) {
        const std::vector<float>& v = clip(name).samples;
        std::vector<float> steps;
        for (std::size_t i = 1; i < v.size(); ++i) steps.push_back(std::fabs(v[i] - v[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        const float usual = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::fabs(v.front() - v.back()), usual) << name;
        const std::size_t w = audio::kSampleRate / 100;  // 10 ms
        std::vector<float> seam(v.end() - w, v.end());
        seam.insert(seam.end(), v.begin(), v.begin() + w);
        const std::vector<float> before(v.end() - 3 * w, v.end() - w);
        EXPECT_GT(audio::rms(seam.data(), seam.size()), 0.2f * audio::rms(before.data(), before.size())) << name << ": silent at the seam";
    }
}

// The music is a progression, not one held tone: each bar's bass is the root of its chord.
TEST(ClipLibrary, MusicBassFollowsItsChords) {
    struct Case {
        const char* name;
        float bpm;
        std::vector<float> roots;  // Hz, bar by bar
    };
    const Case cases[] = {
        {"music_menu", 84, {110.0f, 87.31f, 130.81f, 98.0f, 110.0f, 87.31f, 98.0f, 82.41f}},
        {"music_ride", 120, {82.41f, 130.81f, 98.0f, 73.42f, 82.41f, 130.81f, 98.0f, 73.42f}},
    };
    for (const Case& c : cases) {
        const std::vector<float>& v = clip(c.name).samples;
        const double bar = 4 * 60.0 / c.bpm * audio::kSampleRate;
        for (std::size_t b = 0; b < c.roots.size(); ++b) {
            // Over the bar's first half the root sounds longest; the kick's fall ends below this band.
            const auto from = static_cast<std::size_t>(b * bar), n = static_cast<std::size_t>(bar / 2);
            const float f = audio::dominantFrequency(v.data() + from, n, audio::kSampleRate, 60, 140);
            EXPECT_NEAR(f, c.roots[b], c.roots[b] * 0.03f) << c.name << " bar " << b + 1;
        }
    }
}

TEST(ClipLibrary, UnknownNamesAreSilentAndEmpty) {
    const std::string_view names[] = {"Engine_Idle", "sounds/siren", "../siren", {"siren\0", 6}};
    for (std::string_view name : names)
        EXPECT_EQ(ClipLibrary::instance().find(name), nullptr) << name;
    EXPECT_EQ(ClipLibrary::instance().length(""), 0.0f);
}

class AudioClock : public ::testing::Test {
protected:
    void SetUp() override {
        installAudioClock(*h);
        installAudioClock(*h);  // twice is harmless
        source = &h->createObject("Speaker").addComponent<AudioSource>();
    }
    test::HeadlessEngine h;
    AudioSource* source = nullptr;
};

TEST_F(AudioClock, OneShotStopsWhenItsClipEndsAtItsPitch) {
    struct Case { float pitch; float seconds; };
    const float length = ClipLibrary::instance().length("crash");
    for (Case c : {Case{1.0f, length}, Case{2.0f, length / 2}, Case{0.5f, length * 2}}) {
        source->clip = "crash";
        source->pitch = c.pitch;
        source->play();
        h.runFor(c.seconds - 0.05f);
        EXPECT_TRUE(source->isPlaying()) << "pitch " << c.pitch;
        h.runFor(0.1f);
        EXPECT_FALSE(source->isPlaying()) << "pitch " << c.pitch;
    }
}

TEST_F(AudioClock, LoopsPlayOnAndWrap) {
    source->clip = "engine_idle";
    source->loop = true;
    source->play();
    h.runFor(2.5f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->playbackTime(), ClipLibrary::instance().length("engine_idle"));
    EXPECT_NEAR(source->playbackTime(), 0.5f, 0.05f);
}

TEST_F(AudioClock, RunsInRealTimeWhileTheGameIsFrozen) {
    h->setTimeScale(0);
    source->clip = "gear_switch";
    source->play();
    h.runFor(0.5f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioClock, OneShotOfAnUnknownClipEndsAtOnceButALoopOfItPlaysOn) {
    source->clip = "no such clip";
    source->play();
    h.run(1);
    EXPECT_FALSE(source->isPlaying());
    source->loop = true;
    source->play();
    h.run(10);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioClock, ASourceGivenAnotherClipPlaysItForItsOwnLength) {
    source->clip = "explosion";
    source->play();
    h.runFor(0.5f);
    ASSERT_TRUE(source->isPlaying());
    source->clip = "gear_switch";  // far shorter
    source->play();
    h.runFor(ClipLibrary::instance().length("gear_switch") + 0.05f);
    EXPECT_FALSE(source->isPlaying());
    source->clip = "explosion";
    source->play();
    h.runFor(1.0f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioClock, InactiveObjectHoldsItsPlace) {
    source->clip = "explosion";
    source->play();
    h.runFor(0.5f);
    const float at = source->playbackTime();
    source->gameObject().setActive(false);
    h.runFor(5.0f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->playbackTime(), at);
}

}  // namespace
}  // namespace bc

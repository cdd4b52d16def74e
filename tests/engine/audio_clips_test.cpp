#include <gtest/gtest.h>

#include <cmath>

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
                                           ClipCase{"skid", 0.5f, 2.0f, true}),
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

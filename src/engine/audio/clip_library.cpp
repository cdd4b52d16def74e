#include "engine/audio/clip_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/assets/asset_name.h"
#include "engine/audio/music.h"
#include "engine/audio/synth.h"

namespace bc::audio {

namespace {

// An engine: a fundamental with decaying harmonics, throbbing with the cylinders' firing.
// The loop is one second long and every frequency is a whole number of hertz, so it joins.
Clip engineLoop(const char* name, int f0, int firing, std::uint32_t seed) {
    Clip c{name, std::vector<float>(samplesFor(1.0f)), true, static_cast<float>(f0)};
    static constexpr float kHarmonics[] = {1.0f, 0.55f, 0.35f, 0.22f, 0.12f, 0.08f};
    auto grit = noiseBuffer(c.samples.size(), seed);
    circularLowPass(grit, 0.2f);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float v = 0;
        for (int h = 0; h < 6; ++h) v += kHarmonics[h] * std::sin(kTwoPi * f0 * (h + 1) * t + 0.7f * h);
        const float throb = 0.8f + 0.2f * std::sin(kTwoPi * firing * t);
        c.samples[i] = v * throb + 0.15f * grit[i];
    }
    normalize(c.samples, 0.8f);
    return c;
}

// A tone whose frequency swings round `centre`; the swing integrates to zero over the loop.
std::vector<float> sweptTone(float seconds, float centre, float swing, int swingsPerLoop) {
    std::vector<float> v(samplesFor(seconds));
    const float rate = swingsPerLoop / seconds;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // The phase of f(t) = centre + swing sin(2 pi rate t), integrated.
        const float phase = centre * t + swing * (1.0f - std::cos(kTwoPi * rate * t)) / (kTwoPi * rate);
        v[i] = std::sin(kTwoPi * phase);
    }
    return v;
}

Clip burst(const char* name, float seconds, float decay, float lowPass, float thumpHz, std::uint32_t seed) {
    Clip c{name, noiseBuffer(samplesFor(seconds), seed), false, 0};
    float y = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        y += lowPass * (c.samples[i] - y);
        const float env = std::exp(-t * decay);
        const float thump = std::sin(kTwoPi * thumpHz * t) * std::exp(-t * decay * 1.5f);
        // A short fade-in and -out keeps the ends from clicking.
        const float edge = std::min(1.0f, std::min(t, seconds - t) / 0.005f);
        c.samples[i] = (y * 2.5f * env + thump) * edge;
    }
    normalize(c.samples, 0.9f);
    return c;
}

Clip tick(const char* name, float seconds, float high, float low) {
    Clip c{name, std::vector<float>(samplesFor(seconds)), false, 0};
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float edge = std::min(1.0f, (seconds - t) / 0.005f);
        c.samples[i] = (0.6f * std::sin(kTwoPi * high * t) * std::exp(-t * 60.0f) +
                        0.4f * std::sin(kTwoPi * low * t) * std::exp(-t * 25.0f)) * edge;
    }
    normalize(c.samples, 0.7f);
    return c;
}

Clip siren() {
    Clip c{"siren", sweptTone(2.0f, 900.0f, 300.0f, 1), true, 900.0f};
    // A touch of the odd harmonics gives it the horn's edge.
    auto third = sweptTone(2.0f, 2700.0f, 900.0f, 1);
    for (std::size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = c.samples[i] + 0.25f * third[i];
    normalize(c.samples, 0.6f);
    return c;
}

Clip nitro() {
    Clip c{"nitro", noiseBuffer(samplesFor(1.0f), 0xB005u), true, 0};
    auto low = c.samples;
    circularLowPass(low, 0.3f);
    auto whine = sweptTone(1.0f, 1200.0f, 40.0f, 5);
    for (std::size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = (c.samples[i] - low[i]) * 0.7f + 0.3f * whine[i];
    normalize(c.samples, 0.6f);
    return c;
}

Clip ground() {
    Clip c{"ground", noiseBuffer(samplesFor(1.0f), 0x6A0Du), true, 0};
    circularLowPass(c.samples, 0.04f);
    circularLowPass(c.samples, 0.08f);
    normalize(c.samples, 0.6f);
    return c;
}

Clip skid() {
    // A tyre's squeal wavering round 1100 Hz over a rush of noise; the noise is band-passed and
    // everything stays below about 5 kHz, so that the skid does not hiss at the top.
    Clip c{"skid", sweptTone(1.0f, 1100.0f, 45.0f, 7), true, 1100.0f};
    auto rush = noiseBuffer(c.samples.size(), 0x5C1Du);
    auto rumble = rush;
    circularLowPass(rumble, 0.13f);
    for (std::size_t i = 0; i < rush.size(); ++i) rush[i] -= rumble[i];
    for (int pole = 0; pole < 3; ++pole) circularLowPass(rush, 0.35f);
    normalize(rush, 1.0f);
    for (std::size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = 0.45f * c.samples[i] + 0.55f * rush[i];
    normalize(c.samples, 0.25f);
    return c;
}

// A sound of the UI: partials that start softly and ring down, each at its own time.
struct Blip {
    float hz, at, level, decay;
};
Clip uiSound(const char* name, float seconds, std::initializer_list<Blip> blips, float peak) {
    Clip c{name, std::vector<float>(samplesFor(seconds)), false, 0};
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float v = 0;
        for (const Blip& b : blips) {
            if (t < b.at) continue;
            const float u = t - b.at;
            v += b.level * std::min(1.0f, u / 0.003f) * std::exp(-u * b.decay) * std::sin(kTwoPi * b.hz * u);
        }
        const float edge = std::min(1.0f, (seconds - t) / 0.01f);
        c.samples[i] = v * edge;
    }
    normalize(c.samples, peak);
    return c;
}

}  // namespace

ClipLibrary::ClipLibrary() {
    clips_.push_back(engineLoop("engine_idle", 55, 9, 0x1D1Eu));
    clips_.push_back(engineLoop("engine_low", 80, 13, 0x10Au));
    clips_.push_back(engineLoop("engine_high", 110, 18, 0x41Cu));
    clips_.push_back(burst("crash", 0.6f, 7.0f, 0.35f, 70.0f, 0xC4A5u));
    clips_.push_back(burst("explosion", 2.2f, 2.2f, 0.08f, 45.0f, 0xE8Bu));
    clips_.push_back(nitro());
    clips_.push_back(tick("gear_switch", 0.12f, 2200.0f, 380.0f));
    clips_.push_back(tick("click", 0.05f, 3000.0f, 900.0f));
    clips_.push_back(siren());
    clips_.push_back(ground());
    clips_.push_back(skid());
    // A press: a quick rising pair of bright notes, above where the music plays. A move of the
    // focus: one soft, short note.
    clips_.push_back(uiSound("ui_press", 0.16f, {{2349, 0, 1, 50}, {4698, 0, 0.3f, 80}, {3136, 0.04f, 0.8f, 40}, {6272, 0.04f, 0.15f, 70}}, 0.5f));
    clips_.push_back(uiSound("ui_move", 0.06f, {{1175, 0, 1, 70}}, 0.3f));
    clips_.push_back(menuMusic());
    clips_.push_back(rideMusic());
}

const ClipLibrary& ClipLibrary::instance() {
    static const ClipLibrary lib;
    return lib;
}

const Clip* ClipLibrary::find(std::string_view name) const {
    if (!assetNameProblem(name).empty()) return nullptr;
    for (auto& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

float ClipLibrary::length(std::string_view name) const {
    const Clip* c = find(name);
    return c ? c->length() : 0.0f;
}

}  // namespace bc::audio

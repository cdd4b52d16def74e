/*
 * Fills, filters and scales sample buffers for the clips and the music.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_library.h"

namespace bc::audio {

std::vector<float> noiseBuffer(std::size_t n, std::uint32_t seed) {
    Noise rng(seed);
    std::vector<float> v(n);
    for (auto& x : v) x = rng.next();
    return v;
}

void circularLowPass(std::vector<float>& v, float alpha) {
    float y = 0;
    // y carries over: the first pass only brings it to the state at the loop's end, and the
    // second, starting from there, is kept.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> out(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            y += alpha * (v[i] - y);
            out[i] = y;
        }
        if (pass == 1) v = std::move(out);
    }
}

void normalize(std::vector<float>& v, float peak) {
    float m = 0;
    for (float x : v) m = std::max(m, std::fabs(x));
    // Silence stays silent instead of being divided by zero.
    if (m <= 0) return;
    for (auto& x : v) x *= peak / m;
}

std::size_t samplesFor(float seconds) { return static_cast<std::size_t>(std::lround(seconds * kSampleRate)); }

}  // namespace bc::audio

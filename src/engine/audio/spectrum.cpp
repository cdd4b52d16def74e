#include "engine/audio/spectrum.h"

#include <cmath>

namespace bc::audio {

float dominantFrequency(const float* samples, std::size_t n, int sampleRate, float lo, float hi, float step) {
    float best = 0, bestPower = -1;
    for (float f = lo; f <= hi; f += step) {
        const double w = 2.0 * M_PI * f / sampleRate;
        const double k = 2.0 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A Hann window keeps a strong neighbour from leaking into the bin.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n > 1 ? n - 1 : 1));
            const double s0 = samples[i] * hann + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) { bestPower = static_cast<float>(power); best = f; }
    }
    return best;
}

float rms(const float* samples, std::size_t n) {
    if (n == 0) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / n));
}

}  // namespace bc::audio

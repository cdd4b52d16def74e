#pragma once
// Measures sound: the strongest frequency in a band and the loudness, for tests and tools
// that check what a recording holds.
#include <cstddef>

namespace bc::audio {

// The frequency in [lo, hi] Hz with the most energy, scanned in `step` Hz (Goertzel).
float dominantFrequency(const float* samples, std::size_t n, int sampleRate, float lo, float hi, float step = 1.0f);

// Root mean square of the samples.
float rms(const float* samples, std::size_t n);

}  // namespace bc::audio

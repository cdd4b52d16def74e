#pragma once
// Measures sound: the strongest frequency in a band, how much of the power lies in a band, and
// the loudness, for tests and tools that check what a clip or a recording holds.
#include <cstddef>

namespace bc::audio {

// The frequency in [lo, hi] Hz with the most energy, scanned in `step` Hz (Goertzel).
float dominantFrequency(const float* samples, std::size_t n, int sampleRate, float lo, float hi, float step = 1.0f);

// The share (0 .. 1) of the power that lies between lo and hi Hz, from Hann-windowed frames of
// 1024 samples overlapping by half (one zero-padded frame for a shorter input); 0 for silence.
float bandShare(const float* samples, std::size_t n, int sampleRate, float lo, float hi);

// Root mean square of the samples.
float rms(const float* samples, std::size_t n);

}  // namespace bc::audio

/*
 * Measures samples by frequency and by level. dominantFrequency tests one frequency after another
 * with a Goertzel filter over the whole input, so its step need not fit any frame size; bandShare
 * cuts the input into frames, runs fft on each and adds up the power of the bins. rms works on the
 * plain samples.
 */
#include "engine/audio/spectrum.h"

#include <cmath>
#include <complex>
#include <vector>

namespace bc::audio {

namespace {

// In-place radix-2 transform; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the values in bit-reversed order, which the in-place passes below need; i < j swaps a
    // pair once only: for n = 8, 1 with 4 and 3 with 6.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

}  // namespace

float dominantFrequency(const float* samples, std::size_t n, int sampleRate, float lo, float hi, float step) {
    // A power of 0 beats -1, so silence returns lo; lo > hi returns 0. step must be above 0 for
    // the scan to end.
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
        // The squared magnitude at f, taken from the last two states without a complex number.
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) { bestPower = static_cast<float>(power); best = f; }
    }
    return best;
}

float bandShare(const float* samples, std::size_t n, int sampleRate, float lo, float hi) {
    constexpr std::size_t kFrame = 1024;
    std::vector<double> hann(kFrame);
    for (std::size_t i = 0; i < kFrame; ++i) hann[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (kFrame - 1));
    double band = 0, total = 0;
    std::vector<std::complex<double>> buf(kFrame);
    // start == 0 lets in an input shorter than a frame; otherwise only whole frames are read: 2000
    // samples give frames at 0 and 512.
    for (std::size_t start = 0; start == 0 || start + kFrame <= n; start += kFrame / 2) {
        for (std::size_t i = 0; i < kFrame; ++i) buf[i] = start + i < n ? samples[start + i] * hann[i] : 0.0;
        fft(buf);
        for (std::size_t k = 1; k <= kFrame / 2; ++k) {  // the constant term is no sound
            const double p = std::norm(buf[k]);
            const double f = double(k) * sampleRate / kFrame;
            total += p;
            if (f >= lo && f <= hi) band += p;
        }
        if (n <= kFrame) break;
    }
    return total > 0 ? static_cast<float>(band / total) : 0.0f;
}

float rms(const float* samples, std::size_t n) {
    if (n == 0) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / n));
}

}  // namespace bc::audio

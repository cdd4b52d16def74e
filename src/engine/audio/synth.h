#pragma once
// The building blocks the clips are made of: our own noise, filters that run round a loop so
// that it joins without a step, and levels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bc::audio {

inline constexpr float kTwoPi = 6.28318530718f;

// Our own generator, so that the clips are the same on every run and every machine.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    float next() {  // -1 .. 1
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<float>(s_ & 0xFFFFFF) / static_cast<float>(0x800000) - 1.0f;
    }

private:
    std::uint32_t s_;
};

std::vector<float> noiseBuffer(std::size_t n, std::uint32_t seed);

// One-pole low-pass run twice round the buffer, so that a loop of it joins without a step.
void circularLowPass(std::vector<float>& v, float alpha);

// Scales the buffer so that its largest magnitude is `peak`.
void normalize(std::vector<float>& v, float peak);

// The number of samples at the clips' rate in `seconds`.
std::size_t samplesFor(float seconds);

}  // namespace bc::audio

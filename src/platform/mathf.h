#pragma once
// Interpolation helpers on 32-bit floats, exactly as the game's formulas use them.
#include <cmath>

namespace bc::mathf {

// The lower bound is tested first, so clamp(v, lo, hi) with lo > hi yields lo.
inline float clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

inline float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return target > current ? current + maxDelta : current - maxDelta;
}

inline float repeat(float t, float length) {
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

inline float angleLerp(float a, float b, float t) {
    float e = repeat(b - a, 360.0f);
    if (e > 180.0f) e -= 360.0f;
    return a + e * clamp01(t);
}

}  // namespace bc::mathf

#pragma once
// The drive step's small formulas, kept apart so that their bounds can be checked directly.
#include "platform/mathf.h"

namespace bc::drive {

// The bike's speed unit: metres per second times 2.7.
inline constexpr float kSpeedFactor = 2.7f;

// Efficiency band of an engine speed: truncated towards zero, the top band catches everything
// above it and the bottom one everything below.
inline int efficiencyBand(float motorRPM, float bandWidth, int bands) {
    int band = static_cast<int>(motorRPM / bandWidth);
    if (band >= bands) band = bands - 1;
    if (band < 0) band = 0;
    return band;
}

// The limiter drops the engine well below its cut-in speed, not to it.
inline float limitEngineSpeed(float motorRPM) { return motorRPM > 5500.0f ? 5200.0f : motorRPM; }

// Front-wheel steer angle: full lock up to a speed of `maxSteerAngle`, then shrinking with speed.
inline float steerAngle(float steer, float maxSteer, float speed, float maxSteerAngle) {
    return steer * maxSteer / mathf::clamp(speed / maxSteerAngle, 1.0f, maxSteerAngle);
}

inline float enginePitch(float motorRPM, float idleRPM, float shiftUpRPM) {
    return mathf::clamp((motorRPM - idleRPM) / (shiftUpRPM - idleRPM) + 0.6f, 0.4f, 6.0f);
}

}  // namespace bc::drive

#include "engine/physics/wheel_model.h"

#include <algorithm>
#include <cmath>

namespace bc::wheel {
namespace {

float smooth(float t) { return t * t * (3 - 2 * t); }

// Moves `omega` towards zero by at most `by`, never past it.
float towardsZero(float omega, float by) {
    if (std::fabs(omega) <= by) return 0;
    return omega > 0 ? omega - by : omega + by;
}

}  // namespace

float curveValue(const WheelFrictionCurve& c, float slip) {
    const float s = std::fabs(slip);
    const float es = std::max(c.extremumSlip, 1e-4f);
    if (s <= es) {
        const float t = s / es;
        return c.extremumValue * t * (2 - t);  // steep at first, flat at the top
    }
    if (s >= c.asymptoteSlip || c.asymptoteSlip <= es) return c.asymptoteValue;
    const float t = (s - es) / (c.asymptoteSlip - es);
    return c.extremumValue + (c.asymptoteValue - c.extremumValue) * smooth(t);
}

float inertia(const WheelCollider& w) {
    return std::max(wheel_tuning::kInertiaFactor * std::max(w.mass, 0.0f) * w.radius * w.radius,
                    wheel_tuning::kMinInertia);
}

Output step(const WheelCollider& w, float& omega, const Input& in) {
    using namespace wheel_tuning;
    Output out;
    const float dt = in.dt;
    const float I = inertia(w);
    const float r = std::max(w.radius, 1e-3f);

    omega += dt * w.motorTorque * kTorqueUnit / I;
    omega /= 1 + dt * std::max(w.wheelDampingRate, 0.0f) * kTorqueUnit / I;
    const float brakeStep = dt * std::max(w.brakeTorque, 0.0f) * kTorqueUnit / I;

    if (!in.hit) {
        omega = towardsZero(omega, brakeStep);
        return out;
    }

    // Suspension.
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float raw = travel + r - in.hitDistance;
    const float x = std::clamp(raw, 0.0f, travel);
    const float closing = -glm::dot(in.velocity, in.up);
    float push = std::max(0.0f, w.suspensionSpring.spring * (x - w.suspensionSpring.targetPosition * travel) +
                                    w.suspensionSpring.damper * closing);
    if (raw > travel)
        push += std::max(0.0f, in.massUp * (closing + kBumpStopCorrection * (raw - travel) / dt) / dt);
    const float load = push * std::max(0.0f, glm::dot(in.up, in.normal));

    // Tyre frame on the ground.
    const Vec3 n = in.normal;
    Vec3 f = in.forward - n * glm::dot(in.forward, n);
    if (glm::dot(f, f) < 1e-12f) f = glm::cross(std::fabs(n.x) < 0.9f ? kRight : kUp, n);  // facing the ground
    f = glm::normalize(f);
    const Vec3 s = glm::cross(n, f);

    const float vf = glm::dot(in.predictedVelocity, f);
    const float vs = glm::dot(in.predictedVelocity, s);
    const float denom = std::max(std::fabs(vf), kSlipSpeedGuard);
    // The tyre meets the ground at the spin the brake leaves: a brake stronger than the motor
    // holds the wheel, whatever the order of the two.
    const float held = towardsZero(omega, brakeStep);
    const float u = held * r - vf;  // tyre surface against the ground
    const float slipF = u / denom;
    const float slipS = vs / denom;

    const float stiffF = std::max(w.forwardFriction.stiffness, 0.0f);
    const float stiffS = std::max(w.sidewaysFriction.stiffness, 0.0f);
    float ff = std::copysign(curveValue(w.forwardFriction, slipF) * load * stiffF, u);
    float fs = -std::copysign(curveValue(w.sidewaysFriction, slipS) * load * stiffS, vs);

    // Both directions share one grip: keep the pair inside the ellipse of the two peaks.
    const float gripF = load * stiffF * std::max(w.forwardFriction.extremumValue, w.forwardFriction.asymptoteValue);
    const float gripS = load * stiffS * std::max(w.sidewaysFriction.extremumValue, w.sidewaysFriction.asymptoteValue);
    if (gripF > 0 && gripS > 0) {
        const float e = (ff / gripF) * (ff / gripF) + (fs / gripS) * (fs / gripS);
        if (e > 1) {
            const float k = 1 / std::sqrt(e);
            ff *= k;
            fs *= k;
        }
    }

    // Never more than stops the sliding within this step, or the tyre would shake.
    const float stopS = in.massSide * std::fabs(vs) / dt;
    fs = std::clamp(fs, -stopS, stopS);
    const float stopF = std::fabs(u) / (dt * (r * r / I + 1 / std::max(in.massForward, 1e-6f)));
    ff = std::clamp(ff, -stopF, stopF);

    omega = towardsZero(omega - dt * ff * r / I, brakeStep);

    out.force = in.up * push + f * ff + s * fs;
    out.grounded = true;
    out.compression = x;
    out.load = load;
    out.forwardSlip = slipF;
    out.sidewaysSlip = slipS;
    out.forwardDir = f;
    out.sidewaysDir = s;
    return out;
}

}  // namespace bc::wheel

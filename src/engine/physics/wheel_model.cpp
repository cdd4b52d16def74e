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

// The brake's torque in N m.
float brakeNm(const WheelCollider& w, const WheelModel& m) {
    const float t = std::max(w.brakeTorque, 0.0f);
    if (m.brakeExponent == 1) return t * m.brakeTorqueUnit;
    return m.brakeTorqueUnit * m.brakeReference * std::pow(t / m.brakeReference, m.brakeExponent);
}

float brakeStep(const WheelCollider& w, const WheelModel& m, float dt) {
    return dt * brakeNm(w, m) / inertia(w, m);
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

float inertia(const WheelCollider& w, const WheelModel& m) {
    return std::max(m.inertiaFactor * std::max(w.mass, 0.0f) * w.radius * w.radius,
                    wheel_tuning::kMinInertia);
}

Prepared prepare(const WheelCollider& w, const WheelModel& m, float omega, const Input& in) {
    using namespace wheel_tuning;
    Prepared p;
    const float dt = in.dt;
    const float I = inertia(w, m);
    const float r = std::max(w.radius, 1e-3f);
    omega += dt * w.motorTorque * m.torqueUnit / I;
    omega /= 1 + dt * std::max(w.wheelDampingRate, 0.0f) * m.torqueUnit / I;
    p.omega = omega;
    if (!in.hit) return p;

    // Suspension. Only motion across the ground closes it, not sliding along it.
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float raw = travel + r - in.hitDistance;
    const float x = std::clamp(raw, 0.0f, travel);
    const float facing = std::max(glm::dot(in.up, in.normal), 0.1f);
    const float closing = -glm::dot(in.velocity, in.normal) / facing;
    float push = std::max(0.0f, w.suspensionSpring.spring * (x + m.springPreload - w.suspensionSpring.targetPosition * travel) +
                                    w.suspensionSpring.damper * closing);
    if (raw > travel)  // past full travel it stops like a hard contact
        push += std::max(0.0f, in.massUp * (closing + kBumpStopCorrection * (raw - travel) / dt) / dt);
    const float load = push * facing;

    // The tyre's frame on the ground.
    const Vec3 n = in.normal;
    Vec3 f = in.forward - n * glm::dot(in.forward, n);
    if (glm::dot(f, f) < 1e-12f) f = glm::cross(std::fabs(n.x) < 0.9f ? kRight : kUp, n);  // facing the ground
    f = glm::normalize(f);
    const Vec3 s = glm::cross(n, f);

    const float vf = glm::dot(in.velocity, f);
    const float vs = glm::dot(in.velocity, s);
    const float denom = std::max(std::fabs(vf), kSlipSpeedGuard);
    const float stiffF = std::max(w.forwardFriction.stiffness, 0.0f);
    const float stiffS = std::max(w.sidewaysFriction.stiffness, 0.0f);
    // A heavier load presses the tread less than in proportion.
    const float lightness = m.referenceLoad / std::max(load, 1.0f);
    const float grip = load * std::pow(lightness, m.loadSensitivity);
    const float gripSide = m.sidewaysGrip * (m.sidewaysLoadSensitivity < 0 ? grip : load * std::pow(lightness, m.sidewaysLoadSensitivity));
    const float gripF = grip * stiffF * std::max(w.forwardFriction.extremumValue, w.forwardFriction.asymptoteValue);
    const float gripS = gripSide * stiffS * std::max(w.sidewaysFriction.extremumValue, w.sidewaysFriction.asymptoteValue);

    // With a rolling brake, one weaker than the tyre's best grip lets the wheel roll on, slowed
    // by the brake in the tyre solve. Otherwise the brake stops the spin first and the tyre meets
    // the ground at what is left (a brake stronger than the motor holds the wheel, whatever the
    // order of the two).
    const float brakeTorque = brakeNm(w, m);
    const bool rolling = m.rollingBrake && brakeTorque > 0 && brakeTorque < gripF * r;
    const float held = rolling ? omega : towardsZero(omega, brakeStep(w, m, dt));
    const float slipF = (held * r - vf) / denom;
    const float slipS = vs / denom;
    const float driveTorque = std::fabs(w.motorTorque) * m.torqueUnit;
    const bool rollingDrive = m.rollingDrive && driveTorque > 0 && driveTorque < gripF * r;
    float limitF = rolling || rollingDrive ? gripF : curveValue(w.forwardFriction, slipF * m.forwardSlipScale) * grip * stiffF;
    float limitS = curveValue(w.sidewaysFriction, slipS * m.sidewaysSlipScale) * gripSide * stiffS;
    // Near standstill the curves, which give nothing without slip, would let a parked bike
    // creep down any slope: there the tyre grips like static friction, up to its peak.
    const float still = std::clamp(1 - std::sqrt(vf * vf + vs * vs) / kStaticFrictionSpeed, 0.0f, 1.0f);
    limitF += (gripF - limitF) * still;
    limitS += (gripS - limitS) * still;
    // Both directions share one grip: keep the pair inside the ellipse of the two peaks.
    // A rolling drive or brake takes from it only what it asks of the tread.
    if (gripF > 0 && gripS > 0) {
        const bool asks = rollingDrive || rolling;
        const float used = rollingDrive ? driveTorque / r : rolling ? brakeTorque / r : limitF;
        const float e = (used / gripF) * (used / gripF) + (limitS / gripS) * (limitS / gripS);
        if (e > 1) {
            limitF = std::max(limitF / std::sqrt(e), asks ? used : 0.0f);
            limitS /= std::sqrt(e);
        }
    }

    p.grounded = true;
    p.load = load;
    p.compression = x;
    p.forwardSlip = slipF;
    p.sidewaysSlip = slipS;
    auto pastPeak = [](float slip, float scale, const WheelFrictionCurve& c) {
        return c.extremumSlip > 0 ? std::fabs(slip) * scale / c.extremumSlip : 0.0f;
    };
    const float readF = rolling || rollingDrive ? 0.0f : pastPeak(slipF, m.forwardSlipScale, w.forwardFriction);
    p.slide = std::max(std::max(readF, pastPeak(slipS, m.sidewaysSlipScale, w.sidewaysFriction)) - 1, 0.0f);
    p.normal = n;
    Tyre& t = p.tyre;
    t.f = f;
    t.s = s;
    t.limitF = limitF;
    t.limitS = limitS;
    t.omega = held;
    t.radius = r;
    t.inertia = I;
    t.held = !rolling && held == 0 && w.brakeTorque > 0;
    t.brakeLimit = rolling ? brakeTorque * dt : 0;
    return p;
}

void solveTyres(BodyMotion b, std::vector<Tyre*>& tyres, float dt) {
    auto kick = [&](const Tyre& t, Vec3 impulse) {
        b.velocity += b.inverseMass * (b.linearFactor * impulse);
        b.angularVelocity += b.inverseInertia * glm::cross(t.arm, impulse);
    };
    auto share = [&](const Tyre& t, Vec3 d) {  // the body's inverse effective mass along d at the tyre
        const Vec3 rd = glm::cross(t.arm, d);
        return b.inverseMass * glm::dot(b.linearFactor * d, d) + glm::dot(rd, b.inverseInertia * rd);
    };
    for (Tyre* t : tyres) t->impulseF = t->impulseS = t->brakeImpulse = 0;
    for (int round = 0; round < wheel_tuning::kTyreSolverRounds; ++round) {
        for (Tyre* t : tyres) {
            const Vec3 v = b.velocity + glm::cross(b.angularVelocity, t->arm) - t->groundVelocity;
            const float spin = t->held ? 0 : t->radius * t->radius / t->inertia;
            const float kf = share(*t, t->f) + spin, ks = share(*t, t->s);
            const float u = t->omega * t->radius - glm::dot(v, t->f);
            const float us = -glm::dot(v, t->s);
            const float pf = std::clamp(t->impulseF + (kf > 0 ? u / kf : 0), -t->limitF * dt, t->limitF * dt);
            const float ps = std::clamp(t->impulseS + (ks > 0 ? us / ks : 0), -t->limitS * dt, t->limitS * dt);
            const float df = pf - t->impulseF, ds = ps - t->impulseS;
            t->impulseF = pf;
            t->impulseS = ps;
            kick(*t, t->f * df + t->s * ds);
            if (!t->held) t->omega -= df * t->radius / t->inertia;
            if (t->brakeLimit > 0) {  // the brake's friction on the spin, as much as stops it
                const float pb = std::clamp(t->brakeImpulse - t->omega * t->inertia, -t->brakeLimit, t->brakeLimit);
                // Short of its limit the brake holds the wheel exactly still.
                t->omega = std::fabs(pb) < t->brakeLimit ? 0 : t->omega + (pb - t->brakeImpulse) / t->inertia;
                t->brakeImpulse = pb;
            }
        }
    }
}

Output finish(const WheelCollider& w, const WheelModel& m, float& omega, const Prepared& p, float dt) {
    Output out;
    if (!p.grounded) {
        omega = towardsZero(p.omega, brakeStep(w, m, dt));
        return out;
    }
    const Tyre& t = p.tyre;
    omega = t.brakeLimit > 0 ? t.omega : towardsZero(p.omega - t.impulseF * t.radius / t.inertia, brakeStep(w, m, dt));
    // The ground pushes along its normal; the tyres alone hold the body along the surface.
    out.force = p.normal * p.load + (t.f * t.impulseF + t.s * t.impulseS) / dt;
    out.grounded = true;
    out.compression = p.compression;
    out.load = p.load;
    out.forwardSlip = p.forwardSlip;
    out.sidewaysSlip = p.sidewaysSlip;
    out.slide = p.slide;
    out.forwardDir = t.f;
    out.sidewaysDir = t.s;
    return out;
}

}  // namespace bc::wheel

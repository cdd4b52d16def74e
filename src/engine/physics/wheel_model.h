#pragma once
// The wheel model without Bullet: suspension, tyre forces from the friction curves and the
// wheel's spin, for one wheel and one step. The physics system does the casts and applies the
// force; this file holds the arithmetic so that it can be checked on its own.
#include "platform/physics.h"

namespace bc::wheel {

// The curve's value for a slip (its sign is ignored).
float curveValue(const WheelFrictionCurve& c, float slip);

struct Input {
    float dt = 0.02f;
    bool hit = false;
    float hitDistance = 0;   // from the mount along the body's down axis
    Vec3 normal{0, 1, 0};    // of the ground
    Vec3 up{0, 1, 0};        // the body's up axis
    Vec3 forward{0, 0, 1};   // the wheel's heading (the body's forward turned by the steer angle)
    Vec3 velocity{0, 0, 0};  // of the body at the contact, relative to the ground
    Vec3 predictedVelocity{0, 0, 0};  // the same with this step's gravity added
    // The share of the body's effective mass at the contact that this wheel may stop, along
    // the body's up axis, along the wheel's heading and across it.
    float massUp = 1, massForward = 1, massSide = 1;
};

struct Output {
    Vec3 force{0, 0, 0};  // on the body, at the contact point
    bool grounded = false;
    float compression = 0;
    float load = 0;
    float forwardSlip = 0, sidewaysSlip = 0;
    Vec3 forwardDir{0, 0, 1}, sidewaysDir{1, 0, 0};
};

float inertia(const WheelCollider& w);

// Advances the spin `omega` (rad/s, positive rolls forwards) by one step and returns the force.
Output step(const WheelCollider& w, float& omega, const Input& in);

}  // namespace bc::wheel

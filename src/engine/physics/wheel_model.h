#pragma once
// The wheel model without Bullet: suspension, tyre forces from the friction curves and the
// wheel's spin. The physics system casts the rays; each step it prepares every wheel of a
// body, solves the body's tyres together (so that two wheels sharing a body neither fight
// nor overshoot), then finishes each wheel and applies the forces.
#include <vector>

#include <glm/mat3x3.hpp>

#include "platform/physics.h"

namespace bc::wheel {

// The curve's value for a slip (its sign is ignored).
float curveValue(const WheelFrictionCurve& c, float slip);

float inertia(const WheelCollider& w, const WheelModel& m);

struct Input {
    float dt = 0.02f;
    bool hit = false;
    float hitDistance = 0;   // from the mount along the body's down axis
    Vec3 normal{0, 1, 0};    // of the ground
    Vec3 up{0, 1, 0};        // the body's up axis
    Vec3 forward{0, 0, 1};   // the wheel's heading (the body's forward turned by the steer angle)
    Vec3 velocity{0, 0, 0};  // of the body at the contact, relative to the ground
    float massUp = 1;        // the body's effective mass at the contact along `up`, for the bump stop
};

// One grounded wheel's part in its body's tyre solve.
struct Tyre {
    Vec3 arm{0, 0, 0};             // contact point minus the body's centre of mass
    Vec3 groundVelocity{0, 0, 0};  // of the ground at the contact
    Vec3 f{0, 0, 1}, s{1, 0, 0};
    float limitF = 0, limitS = 0;  // the largest force along each, from the curves (N)
    float omega = 0, radius = 1, inertia = 1;
    bool held = false;             // the brake holds the wheel still
    float brakeLimit = 0;          // the brake's largest angular impulse while the wheel rolls (N m s)
    float impulseF = 0, impulseS = 0;  // the result, over the step (N s)
    float brakeImpulse = 0;            // the brake's part in it, on the spin (N m s)
};

struct Prepared {
    bool grounded = false;
    float load = 0, compression = 0, forwardSlip = 0, sidewaysSlip = 0, slide = 0;
    Vec3 normal{0, 1, 0};
    float omega = 0;  // after the motor and the spin damping, before the brake
    Tyre tyre;
};

// The body's motion this step would have without its tyres (forces and gravity included).
struct BodyMotion {
    Vec3 velocity{0, 0, 0}, angularVelocity{0, 0, 0};
    float inverseMass = 0;
    Vec3 linearFactor{1, 1, 1};
    glm::mat3 inverseInertia{0.0f};  // world axes
};

// Suspension, load, slips and the tyre's limits for this step.
Prepared prepare(const WheelCollider& w, const WheelModel& m, float omega, const Input& in);

// Finds the tyre impulses, no more than the curves give and no more than stops each contact
// from sliding, by a few rounds over all tyres of the body.
void solveTyres(BodyMotion body, std::vector<Tyre*>& tyres, float dt);

struct Output {
    Vec3 force{0, 0, 0};  // on the body, at the contact point
    bool grounded = false;
    float compression = 0, load = 0, forwardSlip = 0, sidewaysSlip = 0, slide = 0;
    Vec3 forwardDir{0, 0, 1}, sidewaysDir{1, 0, 0};
};

// The spin after the tyre's reaction and the brake, and the force on the body.
Output finish(const WheelCollider& w, const WheelModel& m, float& omega, const Prepared& p, float dt);

}  // namespace bc::wheel

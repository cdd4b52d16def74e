#pragma once
// A car's visible wheel: rolls about its axle (its local x) by the distance its car, the parent
// object, moves along the car's forward axis, divided by `radius`; forwards and backwards with
// the car, and not at all while it stands. With `maxSteer` above 0 the wheel also turns about
// its up axis by the angle a car of `wheelBase` needs for the car's turning, up to `maxSteer`
// degrees. Both turns sit on top of the wheel's rotation in the scene. Presentation only: it
// reads poses and writes its own local rotation, nothing else.
#include "platform/reflect.h"

namespace bc {

class RollWheel : public Component {
public:
    float radius = 0.36f;    // metres
    float maxSteer = 0.0f;   // degrees; 0 for a wheel that does not steer
    float wheelBase = 2.8f;  // metres, axle to axle

    float rollAngle() const { return roll_; }    // degrees, in [0, 360)
    float steerAngle() const { return steer_; }  // degrees, positive to the car's right

    void start() override;
    void update() override;
    static void describe(Fields<RollWheel>& f) {
        f.field("radius", &RollWheel::radius).field("maxSteer", &RollWheel::maxSteer).field("wheelBase", &RollWheel::wheelBase);
    }

private:
    const Transform& car() const;

    Quat base_ = identityRotation();  // the rotation the scene gave the wheel
    Vec3 lastPosition_{0, 0, 0};
    Vec3 lastForward_{0, 0, 1};
    float roll_ = 0;
    float steer_ = 0;
    float steerCos_ = 1, steerSin_ = 0;  // of half the steer, the steer's turn as a rotation
};

}  // namespace bc

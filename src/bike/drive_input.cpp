// Drive step, first part: speed, crash posture, control input, brake lights, reversing and
// the wheel speed the throttle asks for.
#include <cmath>

#include "bike/BikeControl.h"
#include "bike/drive_formulas.h"
#include "platform/engine.h"
#include "platform/mathf.h"

namespace bc {

void BikeControl::measureSpeed() {
    const Vec3 v = myRigidbody->velocity();
    speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * drive::kSpeedFactor;
}

void BikeControl::applyCrashPosture() {
    if (crash) {
        myRigidbody->setConstraints(kFreezeNone);
        myRigidbody->setCenterOfMass({0, 0, 0});
    } else {
        myRigidbody->setConstraints(kFreezeRotationZ);
        myRigidbody->setCenterOfMass(bikeSetting.shiftCentre);
    }
}

void BikeControl::readControlInput() {
    if (!activeControl) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = false;
        return;
    }
    switch (controlMode) {
        case ControlMode::touch:
            accel = accelFwd != 0 ? accelFwd : accelBack;
            steer = mathf::moveTowards(steer, steerAmount, 0.07f);
            // brake and shift stay as the on-screen handlers wrote them
            break;
        case ControlMode::simple: {
            accel = 0;
            shift = false;
            brake = false;
            if (crash) {
                steer = 0;
                break;
            }
            const TouchControls& in = engine().input();
            steer = mathf::moveTowards(steer, in.axis("Horizontal"), 0.1f);
            accel = in.axis("Vertical");
            brake = in.buttonHeld("Jump");
            shift = in.keyHeld(keys::LeftShift) || in.keyHeld(keys::RightShift);
            break;
        }
        default:
            break;  // an unnamed mode leaves the input as it is
    }
}

void BikeControl::updateBrakeLights() {
    const float target = (accel < 0 || speed < 1) ? 8.0f : 0.0f;
    for (Light* light : bikeLights.brakeLights) light->intensity = mathf::lerp(light->intensity, target, 0.1f);
}

void BikeControl::handleReverse() {
    if (speed <= 1 && temp) Backward = true;
    if (engine().input().keyHeld(keys::O) && Backward) {
        inputRig->setSwitch("Forward", true);
        brakeBtn->setActive(false);
        engine().log().log(std::string("backward") + (Backward ? "True" : "False"));
        // Below the bound the pedals swap: the back pedal drives in the (negative) reverse gear.
        if (speed < bikeSetting.gears[0] * -10) accel = -accel;
    } else {
        brakeBtn->setActive(true);
        inputRig->setSwitch("Forward", false);
        Backward = false;
        // Still rolling back in the automatic reverse gear, too fast to shift up: the forward
        // pedal brakes, where it would drive the bike on backwards and never let it shift.
        if (bikeSetting.automaticGear && currentGear == 0 && accel > 0 && speed >= 5) accel = -accel;
    }
}

void BikeControl::updateWantedRPM() { wantedRPM = accel * 5500 * 0.1f + wantedRPM * 0.9f; }

}  // namespace bc

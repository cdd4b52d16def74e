// Drive step: engine speed from the driven wheel, torque of the current gear, drive torque
// with the speed limits, steering, and the mix of the three engine loops.
#include <cmath>

#include "bike/BikeControl.h"
#include "bike/drive_formulas.h"
#include "platform/mathf.h"

namespace bc {

void BikeControl::addEngineSpeed(const WheelComponent& w, float& sum, int& count) const {
    if (!w.drive) return;
    const float idle = bikeSetting.idleRPM;
    float c;
    // In neutral the throttle stands in for the wheel: with idle 700, full throttle adds 1400.
    if (NeutralGear) c = idle * 2 * accel;
    else if (brake && currentGear <= 1) c = accel * idle;
    else c = w.collider->rpm();
    sum += c;
    ++count;
}

float BikeControl::engineTorque(float sum, int count) {
    // A count of 0 passes the sum through undivided.
    const float w = count >= 2 ? sum / count : sum;
    const float ratio = bikeSetting.gears[currentGear];
    // Each call moves the engine 5% towards wheel speed times ratio. From 1000, a wheel at 400 in
    // a gear of 9 gives 950 + 180 = 1130, hence band 4 and efficiency 0.8.
    motorRPM = motorRPM * 0.95f + std::fabs(w * ratio) * 0.05f;
    motorRPM = drive::limitEngineSpeed(motorRPM);
    const int band = drive::efficiencyBand(motorRPM, efficiencyTableStep, kEfficiencyBands);
    // The ratio keeps its sign here, so the reverse gear yields negative torque.
    return curTorque * ratio * efficiencyTable[band];
}

void BikeControl::driveAndSteer(WheelComponent& w, float torque) const {
    WheelCollider& c = *w.collider;
    if (w.drive) {
        // Braking sets wantedRPM to 0, so a driven wheel that still turns gets no torque.
        if (std::fabs(c.rpm()) > std::fabs(wantedRPM)) {
            c.motorTorque = 0;
        } else {
            // The collider carries the torque between calls; each cut to 0 restarts the build-up.
            const float m = c.motorTorque;
            const BikeSetting& s = bikeSetting;
            if (brake || accel == 0 || NeutralGear) {
                c.motorTorque = 0;
            } else if (speed < s.LimitForwardSpeed && currentGear > 0) {
                c.motorTorque = torque + m * 0.9f;  // builds towards ten times the gear's torque
            } else if (speed < s.LimitBackwardSpeed && currentGear == 0) {
                c.motorTorque = torque + m * 0.9f;
            } else {
                // At the gear's speed limit the wheel is actively braked, replacing what
                // brakeAndSlip wrote.
                c.motorTorque = 0;
                c.brakeTorque = 2000;
            }
        }
    }
    // Undriven wheels are steered too; a maxSteer of 0 keeps a wheel straight.
    c.steerAngle = drive::steerAngle(steer, w.maxSteer, speed, bikeSetting.maxSteerAngle);
}

void BikeControl::engineSound() {
    Pitch = drive::enginePitch(motorRPM, bikeSetting.idleRPM, bikeSetting.shiftUpRPM);
    // Counts down from the 1 or 2 set by a gear change, so an upshift mutes the high loop for
    // about ten calls and a downshift for about twenty.
    shiftTime = mathf::moveTowards(shiftTime, 0, 0.1f);
    AudioSource& idle = *bikeSounds.IdleEngine;
    AudioSource& low = *bikeSounds.LowEngine;
    AudioSource& high = *bikeSounds.HighEngine;
    if (Pitch != 1 && currentGear != 0) {
        idle.volume = mathf::lerp(idle.volume, 1.2f - Pitch, 0.1f);
        // The high loop sings while the engine speeds up, except just after a gear change.
        const bool rising = (Pitch > PitchDelay || accel > 0) && shiftTime == 0;
        low.volume = mathf::lerp(low.volume, rising ? 0.0f : 0.5f, 0.2f);
        high.volume = mathf::lerp(high.volume, rising ? 0.5f : 0.0f, 0.2f);
        high.pitch = Pitch;
        low.pitch = Pitch;
        // Stored after the comparison above, so the next call can tell whether the pitch rose.
        PitchDelay = Pitch;
    } else {
        idle.volume = mathf::lerp(idle.volume, 0.5f, 0.1f);
        low.volume = mathf::lerp(low.volume, 0.2f, 0.1f);
        high.volume = mathf::lerp(high.volume, 0, 0.1f);
    }
}

}  // namespace bc

// Drive step, per wheel: which collider stands for the wheel, braking and the shared grip
// divisor, the rear wheel's grip, the boost and the spin of the visible wheel.
#include "bike/BikeControl.h"
#include "platform/mathf.h"

namespace bc {

void BikeControl::chooseColliders(WheelComponent& w) const {
    // A crashed bike's wheels are plain solid parts of the wreck.
    w.collider->setEnabled(!crash);
    w.wheel->getComponent<Collider>()->setEnabled(crash);
}

void BikeControl::brakeAndSlip(WheelComponent& w, int index) {
    const bool braking = brake || accel < 0;
    if (!braking) {
        w.collider->brakeTorque = accel == 0 ? 3000.0f : 0.0f;  // a wheel without throttle holds
        slip = mathf::lerp(slip, 1, 0.02f);
        w_rotate = w.rotation;
        return;
    }
    if (accel >= 0 && index == 0) return;  // the hand brake works on the rear wheel only
    if (brake && accel > 0) {
        slip = mathf::lerp(slip, bikeSetting.slipBrake, accel * 0.01f);
    } else {
        slip = mathf::lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
    }
    wantedRPM = 0;
    w.collider->brakeTorque = bikeSetting.brakePower;
    w.rotation = w_rotate;
}

void BikeControl::rearGrip(WheelComponent& w) const {
    const float s = bikeSetting.stiffness / slip;
    w.collider->forwardFriction.stiffness = s;
    w.collider->sidewaysFriction.stiffness = s;
}

void BikeControl::boost(float dt) {
    AudioSource& nitro = *bikeSounds.nitro;
    ParticleSystem* exhausts[] = {bikeParticles.shiftParticle1, bikeParticles.shiftParticle2};
    if (shift && currentGear >= 1 && speed > 40 && shifmotor) {
        shifting = true;
        if (powerShift == 0) shifmotor = false;
        powerShift = mathf::moveTowards(powerShift, 0, dt * 10);
        nitro.volume = mathf::lerp(nitro.volume, 1, dt * 10);
        if (!nitro.isPlaying()) nitro.play();
        curTorque = powerShift > 0 ? bikeSetting.shiftPower : bikeSetting.bikePower;
        const float rate = powerShift > 0 ? 50.0f : 0.0f;
        for (ParticleSystem* p : exhausts) p->rateOverTime = mathf::lerp(p->rateOverTime, rate, dt * 10);
        return;
    }
    shifting = false;
    if (powerShift > 20) shifmotor = true;
    nitro.volume = mathf::moveTowards(nitro.volume, 0, 2 * dt);
    if (nitro.volume == 0) nitro.stop();
    powerShift = mathf::moveTowards(powerShift, 100, dt * 5);
    curTorque = bikeSetting.bikePower;
    for (ParticleSystem* p : exhausts) p->rateOverTime = mathf::lerp(p->rateOverTime, 0, dt * 10);
}

void BikeControl::spinWheel(WheelComponent& w, float dt) const {
    w.rotation = mathf::repeat(w.rotation + dt * w.collider->rpm() * 360 / 60, 360);
    w.wheel->transform().setLocalRotation(fromEuler(w.rotation, 0, 0));
}

}  // namespace bc

// Every frame: the handlebar follows the front wheel, the visible body leans and lifts its
// front, and the rigid body is held upright (or exactly upside down). Also the contact sound
// and the debug outline.
#include <glm/gtc/matrix_transform.hpp>

#include "bike/BikeControl.h"
#include "platform/debug_draw.h"
#include "platform/engine.h"
#include "platform/mathf.h"

namespace bc {

void BikeControl::present(float dt) {
    const BikeSetting& s = bikeSetting;
    steer2 = mathf::angleLerp(steer2, -(steer * s.maxSteerAngle), dt * 10);
    MotorRotation = mathf::angleLerp(MotorRotation, steer2 * s.maxTurn * mathf::clamp(speed / 100, 0, 1), dt * 5);
    if (s.bikeSteer)
        s.bikeSteer->transform().setLocalRotation(SteerRotation * fromEuler(0, wheels[0].collider->steerAngle, 0));

    if (crash) {
        s.MainBody->transform().setLocalRotation(identityRotation());
        Wheelie = 0;
        return;
    }
    const Transform& root = gameObject().transform();
    const float roll = root.eulerAngles().z;
    flipRotate = (roll > 90 && roll < 270) ? 180.0f : 0.0f;

    // Clamped before the rise, so the stored lift may overshoot by one frame.
    Wheelie = mathf::clamp(Wheelie, 0, s.maxWheelie);
    if (shifting) Wheelie += s.speedWheelie * dt / (speed / 50);
    else Wheelie = mathf::moveTowards(Wheelie, 0, s.speedWheelie * 2 * dt * 1.3f);

    const float z = root.localEulerAngles().z;
    deltaRotation1 = fromEuler(-Wheelie, 0, MotorRotation + (flipRotate - z));
    deltaRotation2 = fromEuler(0, 0, flipRotate - z);
    myRigidbody->moveRotation(myRigidbody->rotation() * deltaRotation2);
    s.MainBody->transform().setLocalRotation(deltaRotation1);
}

void BikeControl::onCollisionEnter(GameObject&) { bikeSounds.lowCrash->play(); }

void BikeControl::onDrawGizmos(DebugDraw& draw) {
    if (!bikeSetting.showNormalGizmos) return;
    const Transform& t = gameObject().transform();
    const Mat4 saved = draw.matrix;
    const Color savedColor = draw.color;
    draw.matrix = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    draw.color = {1, 0, 0, 0.5f};
    draw.solidBox({0, 0.625f, 0}, {0.5f, 1, 2.5f});
    draw.solidSphere(bikeSetting.shiftCentre, 0.2f);
    draw.matrix = saved;
    draw.color = savedColor;
}

}  // namespace bc

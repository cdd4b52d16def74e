/*
 * Holds the per-frame updates of three small components and the two operations of Check. Rotate
 * turns by a fixed step per update, while destroyAfter adds up frame time and so does not depend
 * on the frame rate.
 */
#include "behaviours/Check.h"
#include "behaviours/Rotate.h"
#include "behaviours/carScript.h"
#include "behaviours/destroyAfter.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace bc {

void Rotate::update() {
    const Vec3 centre = player->transform().position();
    gameObject().transform().rotateAround(centre, kUp, 1.0f);
}

void carScript::update() {
    // The press is only latched here: go stays true, and the torque is written again at each later
    // update.
    if (engine().input().keyDown(keys::Space)) go = true;
    if (!go) return;
    wheelRR->motorTorque = static_cast<float>(enginePower);
    wheelRL->motorTorque = static_cast<float>(enginePower);
}

void Check::setForward(bool on) {
    inputRig->setSwitch("Forward", on);
    btn->setActive(!on);
}

void Check::EnableControl() { setForward(true); }
void Check::DisableControl() { setForward(false); }

void destroyAfter::update() {
    timer += engine().time().deltaTime;
    if (destroyTime <= timer) engine().destroy(&gameObject());
}

}  // namespace bc

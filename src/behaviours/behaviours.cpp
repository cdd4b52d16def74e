#include "behaviours/Check.h"
#include "behaviours/Rotate.h"
#include "behaviours/carScript.h"
#include "behaviours/destroyAfter.h"
#include "platform/scene_refs.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace bc {

void Rotate::update() {
    const Vec3 centre = need(player, *this, "Rotate", "player").transform().position();
    gameObject().transform().rotateAround(centre, kUp, 1.0f);
}

void carScript::update() {
    if (engine().input().keyDown(keys::Space)) go = true;
    if (!go) return;
    need(wheelRR, *this, "carScript", "wheelRR").motorTorque = static_cast<float>(enginePower);
    need(wheelRL, *this, "carScript", "wheelRL").motorTorque = static_cast<float>(enginePower);
}

void Check::setForward(bool on) {
    need(inputRig, *this, "Check", "inputRig").setSwitch("Forward", on);
    need(btn, *this, "Check", "btn").setActive(!on);
}

void Check::EnableControl() { setForward(true); }
void Check::DisableControl() { setForward(false); }

void destroyAfter::update() {
    timer += engine().time().deltaTime;
    if (destroyTime <= timer) engine().destroy(&gameObject());
}

}  // namespace bc

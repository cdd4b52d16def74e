/*
 * Until Space sets go, the wheels' torque is left as it is; afterwards each update writes
 * enginePower to both.
 */
#include "behaviours/carScript.h"

#include "platform/engine.h"
#include "platform/input.h"

namespace bc {

void carScript::update() {
    if (engine().input().keyDown(keys::Space)) go = true;
    if (!go) return;
    wheelRR->motorTorque = static_cast<float>(enginePower);
    wheelRL->motorTorque = static_cast<float>(enginePower);
}

}  // namespace bc

/*
 * Both operations go through setForward, which keeps switch and button in opposite states.
 */
#include "behaviours/Check.h"

namespace bc {

void Check::setForward(bool on) {
    inputRig->setSwitch("Forward", on);
    btn->setActive(!on);
}

void Check::EnableControl() { setForward(true); }
void Check::DisableControl() { setForward(false); }

}  // namespace bc

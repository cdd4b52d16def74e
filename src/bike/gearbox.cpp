// The gearbox: reverse, five forward gears and, in the manual box, neutral. A change is taken
// only once the delay after the last accepted one has passed.
#include "bike/BikeControl.h"
#include "platform/engine.h"

namespace bc {

void BikeControl::ShiftUp() {
    const float t = static_cast<float>(engine().time().timeSinceLevelLoad);
    if (t < shiftDelay) return;
    if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
    bikeSounds.switchGear->play();
    if (bikeSetting.automaticGear || currentGear != 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;  // neutral to first
        NeutralGear = false;
    } else {
        NeutralGear = true;  // reverse to neutral
    }
    shiftDelay = t + 1;
    shiftTime = 1;
}

void BikeControl::ShiftDown() {
    const float t = static_cast<float>(engine().time().timeSinceLevelLoad);
    if (t < shiftDelay) return;
    if (currentGear <= 0 && !NeutralGear) return;  // already in reverse
    bikeSounds.switchGear->play();
    if (bikeSetting.automaticGear) {
        --currentGear;
    } else if (currentGear == 0) {
        NeutralGear = false;  // neutral to reverse
    } else if (currentGear >= 2) {
        --currentGear;
    } else if (!NeutralGear) {
        currentGear = 0;  // first to neutral
        NeutralGear = true;
    }
    shiftTime = 2;
    shiftDelay = t + 0.1f;
}

void BikeControl::selectGearAutomatically() {
    if (!bikeSetting.automaticGear) return;
    if (currentGear == 1 && accel < 0) {
        if (speed < 1) ShiftDown();  // into reverse at a standstill
    } else if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

void BikeControl::manualGearKeys() {
    if (!activeControl || bikeSetting.automaticGear) return;
    const TouchControls& in = engine().input();
    if (in.keyDown(keys::PageUp)) ShiftUp();
    if (in.keyDown(keys::PageDown)) ShiftDown();
}

}  // namespace bc

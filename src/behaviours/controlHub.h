/*
 * A plain holder of input state: describe() gives each value a name that scene data can set, and
 * no update is overridden, so the values change only when other code writes them.
 */
#pragma once
// Input values for control and camera scripts that scenes may carry; no behaviour of its own.
#include "platform/reflect.h"

namespace bc {

class controlHub : public Component {
public:
    float Vertical = 0;
    float Horizontal = 0;
    float VerticalMassShift = 0;
    float HorizontalMassShift = 0;
    bool ESPMode = false;
    bool rearBrakeOn = false;
    bool restartBike = false;
    bool fullRestartBike = false;
    bool reverse = false;
    // The strings are the names scene data goes by, so a renamed member should keep its old
    // string.
    static void describe(Fields<controlHub>& f) {
        f.field("Vertical", &controlHub::Vertical).field("Horizontal", &controlHub::Horizontal)
            .field("VerticalMassShift", &controlHub::VerticalMassShift)
            .field("HorizontalMassShift", &controlHub::HorizontalMassShift).field("ESPMode", &controlHub::ESPMode)
            .field("rearBrakeOn", &controlHub::rearBrakeOn).field("restartBike", &controlHub::restartBike)
            .field("fullRestartBike", &controlHub::fullRestartBike).field("reverse", &controlHub::reverse);
    }
};

}  // namespace bc

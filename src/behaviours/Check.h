#pragma once
// Switches the control rig's "Forward" switch on and off, hiding or showing a button.
#include "bike/BikeControl.h"
#include "platform/input.h"
#include "platform/reflect.h"

namespace bc {

class Check : public Component {
public:
    ControlRig* inputRig = nullptr;
    BikeControl* bikeControl = nullptr;  // set in the scenes; read by nothing here
    GameObject* btn = nullptr;
    void EnableControl();
    void DisableControl();
    static void describe(Fields<Check>& f) {
        f.required("inputRig", &Check::inputRig).field("bikeControl", &Check::bikeControl).required("btn", &Check::btn)
            .op("EnableControl", &Check::EnableControl).op("DisableControl", &Check::DisableControl);
    }

private:
    void setForward(bool on);
};

}  // namespace bc

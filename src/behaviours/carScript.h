#pragma once
// A scripted car: from the first Space press on, both rear wheels get the engine's torque.
#include "platform/physics.h"
#include "platform/reflect.h"

namespace bc {

class carScript : public Component {
public:
    WheelCollider* wheelRR = nullptr;
    WheelCollider* wheelRL = nullptr;
    int enginePower = 0;
    void update() override;
    static void describe(Fields<carScript>& f) {
        f.required("wheelRR", &carScript::wheelRR).required("wheelRL", &carScript::wheelRL).field("enginePower", &carScript::enginePower);
    }

private:
    bool go = false;
};

}  // namespace bc

#pragma once
// On the bike's root: gives each of its wheel-collider objects (names ending in
// "WheelCollider") skid marks with these settings once the bike has built them.
#include "platform/reflect.h"

namespace bc {

class WheelSkidmarks : public Component {
public:
    float width = 0.25f;
    int maxMarks = 1024;
    float minSegment = 0.2f;
    static void describe(Fields<WheelSkidmarks>& f);

private:
    void start() override;
};

}  // namespace bc

#pragma once
// The rider's posture: leaning into turns, crouching with speed, looking back while
// reversing. After a crash the rider lies thrown for a moment, is put back on the bike and
// the bike's crash is cleared.
#include "bike/BikeControl.h"

namespace bc {

class BikerAnimation : public Component {
public:
    BikeControl* bike = nullptr;
    GameObject* rider = nullptr;  // empty: the bike's bikerMan
    float maxLean = 25;           // extra lean into a full turn, degrees
    float crouch = 15;            // forward lean at speed 100 and above
    float lookBack = 40;          // turn towards the rear while reversing
    float postureSpeed = 6;       // fraction of the way to the target posture per second
    float resetDelay = 3;         // seconds of game time a crashed rider lies thrown

    // The posture the rider is heading for: x crouch, y look-back, z lean (degrees).
    static Vec3 targetPosture(const BikeControl& bike, float maxLean, float crouch, float lookBack);

    Vec3 posture() const { return posture_; }
    bool thrown() const { return thrown_; }
    static void describe(Fields<BikerAnimation>& f);

private:
    void awake() override;
    void update() override;
    Routine recover();

    Vec3 restPosition_{0, 0, 0};
    Quat restRotation_{1, 0, 0, 0};
    Vec3 posture_{0, 0, 0};
    bool thrown_ = false;
};

}  // namespace bc

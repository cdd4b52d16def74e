#pragma once
// Skid marks: each wheel-collider object of a bike gets a `Skidmarks` component that lays a
// strip of quads on the ground while the drive step keeps it enabled (the wheel touches).
// The quads go into a trail mesh on the same object, in world space, darker with more slip.
#include "bike/BikeControl.h"
#include "platform/presentation.h"

namespace bc {

class Skidmarks : public SkidMarkSwitch {
public:
    float width = 0.25f;        // metres
    int maxMarks = 1024;        // quads kept; the oldest make room
    float minSegment = 0.2f;    // metres the wheel travels before the next quad
    float lift = 0.02f;         // above the ground, so that marks do not flicker into it
    float fullMarkSlide = 1.0f;  // how far past its grip a tread slides for a fully dark mark

    // The quads laid, on the same object; there once the component is awake.
    const TrailMesh* trail() const { return trail_; }

    static void describe(Fields<Skidmarks>& f);

private:
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void lay(Vec3 point, Vec3 side, float intensity);

    TrailMesh* trail_ = nullptr;
    bool havePrevious_ = false;
    long previousStep_ = -2;
    Vec3 prevLeft_{0, 0, 0}, prevRight_{0, 0, 0}, prevPoint_{0, 0, 0};
};

}  // namespace bc

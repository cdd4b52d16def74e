#pragma once
// Skid marks: each wheel-collider object of a bike gets a `Skidmarks` component that lays a
// strip of quads on the ground while the drive step keeps it enabled (the wheel touches).
// The quads live in a ring buffer of fixed size, in world space, for the renderer to draw.
#include <cstddef>
#include <vector>

#include "bike/BikeControl.h"

namespace bc {

struct SkidQuad {
    Vec3 corners[4];       // previous left, previous right, current right, current left
    float intensity = 0;   // 0 .. 1, from the wheel's slip: how dark the mark is
};

class Skidmarks : public SkidMarkSwitch {
public:
    float width = 0.25f;        // metres
    int maxMarks = 1024;        // quads kept; the oldest make room
    float minSegment = 0.2f;    // metres the wheel travels before the next quad
    float lift = 0.02f;         // above the ground, so that marks do not flicker into it
    float fullMarkSlip = 0.5f;  // slip that gives a fully dark mark

    std::size_t size() const { return count_; }
    // Quad i, oldest first.
    const SkidQuad& at(std::size_t i) const { return ring_[(head_ + ring_.size() - count_ + i) % ring_.size()]; }
    // Rises by one with every quad laid, so a renderer can tell when to refresh.
    std::size_t laidCount() const { return laid_; }

    static void describe(Fields<Skidmarks>& f);

private:
    void start() override;
    void fixedUpdate() override;
    void lay(Vec3 point, Vec3 side, float intensity);

    std::vector<SkidQuad> ring_;
    std::size_t head_ = 0;   // where the next quad goes
    std::size_t count_ = 0;
    std::size_t laid_ = 0;
    bool havePrevious_ = false;
    long previousStep_ = -2;
    Vec3 prevLeft_{0, 0, 0}, prevRight_{0, 0, 0}, prevPoint_{0, 0, 0};
};

}  // namespace bc

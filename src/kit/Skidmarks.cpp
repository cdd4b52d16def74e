#include "kit/Skidmarks.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/mathf.h"

namespace bc {

namespace {
// Near black; a mark at full slip covers three quarters of the road beneath it.
constexpr Color kMarkColor{0.05f, 0.05f, 0.05f, 0.75f};
}  // namespace

void Skidmarks::describe(Fields<Skidmarks>& f) {
    f.field("width", &Skidmarks::width).field("maxMarks", &Skidmarks::maxMarks)
        .field("minSegment", &Skidmarks::minSegment).field("lift", &Skidmarks::lift)
        .field("fullMarkSlide", &Skidmarks::fullMarkSlide);
}

void Skidmarks::awake() {
    trail_ = gameObject().getComponent<TrailMesh>();
    if (!trail_) trail_ = &gameObject().addComponent<TrailMesh>();
    trail_->color = kMarkColor;
}

void Skidmarks::start() {
    if (maxMarks < 1)
        throw SceneError("object '" + gameObject().name() + "': component 'Skidmarks': field 'maxMarks' must be at least 1");
    trail_->reserve(static_cast<std::size_t>(maxMarks));
}

void Skidmarks::fixedUpdate() {
    // Only called while enabled; a gap in the steps means the wheel left the ground.
    const long step = engine().time().fixedStepCount;
    const bool continues = havePrevious_ && step == previousStep_ + 1;
    previousStep_ = step;
    const auto* wheel = gameObject().getComponent<WheelCollider>();
    WheelHit hit;
    if (!wheel || !wheel->getGroundHit(hit)) {
        havePrevious_ = false;
        return;
    }
    const Vec3 point = hit.point + hit.normal * lift;
    Vec3 side = glm::cross(hit.normal, hit.forwardDir);
    const float len = glm::length(side);
    side = len > 1e-5f ? side / len : hit.sidewaysDir;
    // A tyre that grips, rolling, driving or braking, leaves no mark: only a slide does.
    if (hit.slide <= 0) {
        havePrevious_ = false;
        return;
    }
    const float intensity = mathf::clamp01(hit.slide / std::max(fullMarkSlide, 1e-3f));
    if (!continues) {
        havePrevious_ = true;
        prevPoint_ = point;
        prevLeft_ = point - side * (width / 2);
        prevRight_ = point + side * (width / 2);
        return;
    }
    if (glm::length(point - prevPoint_) < minSegment) return;
    lay(point, side, intensity);
}

void Skidmarks::lay(Vec3 point, Vec3 side, float intensity) {
    const Vec3 left = point - side * (width / 2);
    const Vec3 right = point + side * (width / 2);
    trail_->add({{prevLeft_, prevRight_, right, left}, intensity});
    prevPoint_ = point;
    prevLeft_ = left;
    prevRight_ = right;
}

}  // namespace bc

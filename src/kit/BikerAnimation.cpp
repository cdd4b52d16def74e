/*
 * Poses the rider relative to the local position and rotation saved on waking. Each frame eases
 * the posture towards a target computed from the bike's state, until a crash hands the rider to a
 * coroutine that holds the thrown pose, restores the rest pose and lets the easing resume.
 */
#include "kit/BikerAnimation.h"

#include "platform/engine.h"
#include "platform/mathf.h"

namespace bc {

void BikerAnimation::describe(Fields<BikerAnimation>& f) {
    using A = BikerAnimation;
    f.required("bike", &A::bike).field("rider", &A::rider).field("maxLean", &A::maxLean).field("crouch", &A::crouch)
        .field("lookBack", &A::lookBack).field("postureSpeed", &A::postureSpeed).field("resetDelay", &A::resetDelay);
}

// At speed 25, steer 1 and maxLean 25, the lean is -1 * 25 * 0.5 = -12.5 degrees; it reaches its
// full value at speed 50.
Vec3 BikerAnimation::targetPosture(const BikeControl& bike, float maxLean, float crouch, float lookBack) {
    // Steering right (positive) leans right, which is a negative turn about the forward axis.
    const float lean = -bike.steer * maxLean * mathf::clamp01(bike.speed / 50);
    const float forward = crouch * mathf::clamp01(bike.speed / 100);
    const float back = bike.Backward ? lookBack : 0.0f;
    return {forward, back, lean};
}

void BikerAnimation::awake() {
    const std::string where = "object '" + gameObject().name() + "': component 'BikerAnimation': ";
    if (!rider) rider = bike->bikeSetting.bikerMan;
    if (!rider) throw SceneError(where + "field 'rider' is empty and the bike has no bikerMan");
    restPosition_ = rider->transform().localPosition();
    restRotation_ = rider->transform().localRotation();
}

void BikerAnimation::update() {
    // The crash flag stays set while the rider lies thrown, so `thrown_` keeps later frames from
    // starting a second recovery.
    if (bike->crash && !thrown_) {
        thrown_ = true;
        startRoutine(recover());
    }
    if (thrown_) return;
    const float dt = engine().time().deltaTime;
    const Vec3 target = targetPosture(*bike, maxLean, crouch, lookBack);
    const float t = dt * postureSpeed;
    posture_ = {mathf::lerp(posture_.x, target.x, t), mathf::lerp(posture_.y, target.y, t),
                mathf::lerp(posture_.z, target.z, t)};
    // Built from the saved rest rotation each time, so the posture does not add up over frames.
    rider->transform().setLocalRotation(restRotation_ * fromEuler(posture_));
}

Routine BikerAnimation::recover() {
    // Thrown off to the side of the bike, lying flat.
    Transform& r = rider->transform();
    r.setLocalPosition(restPosition_ + Vec3{1.0f, -0.6f, -0.8f});
    r.setLocalRotation(restRotation_ * fromEuler(0, 0, 90));
    co_await WaitSeconds{resetDelay};
    r.setLocalPosition(restPosition_);
    r.setLocalRotation(restRotation_);
    // Easing restarts from the rest pose, not from the lean held before the crash.
    posture_ = {0, 0, 0};
    thrown_ = false;
    // Cleared along with `thrown_`; left set, it would make the next update throw the rider again.
    bike->crash = false;
}

}  // namespace bc

#include "behaviours/RollWheel.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/engine.h"
#include "platform/mathf.h"

namespace bc {

namespace {
constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
constexpr float kSteerSpeed = 120;  // degrees a second: the wheel follows the turning smoothly
}  // namespace

const Transform& RollWheel::car() const { return gameObject().transform().parent()->transform(); }

void RollWheel::start() {
    const std::string where = "object '" + gameObject().name() + "': component 'RollWheel': ";
    if (!(radius > 0)) throw SceneError(where + "field 'radius' must be above 0");
    if (!(maxSteer >= 0 && maxSteer < 90)) throw SceneError(where + "field 'maxSteer' must be from 0 to below 90 degrees");
    if (maxSteer > 0 && !(wheelBase > 0)) throw SceneError(where + "field 'wheelBase' must be above 0");
    if (!gameObject().transform().parent()) throw SceneError(where + "the wheel needs its car as its parent object");
    base_ = gameObject().transform().localRotation();
    lastPosition_ = car().position();
    lastForward_ = car().forward();
}

void RollWheel::update() {
    const Transform& c = car();
    const Vec3 p = c.position();
    const Vec3 f = c.forward();
    const float moved = glm::dot(p - lastPosition_, f);
    // The sine of the car's turn about the up axis since the last frame (positive to the right):
    // a frame's turn is small, so it stands for the angle.
    const float turned = lastForward_.z * f.x - lastForward_.x * f.z;
    lastPosition_ = p;
    lastForward_ = f;
    if (moved == 0 && turned == 0) return;  // a standing car's wheels keep their roll and steer

    roll_ = mathf::repeat(roll_ + moved / radius * kDegrees, 360);
    if (maxSteer > 0) {
        // The steer a two-axle car needs to turn by `turned` over `moved`; backwards it turns the
        // other way.
        const float wanted = std::atan2(wheelBase * turned * (moved < 0 ? -1.0f : 1.0f), std::fabs(moved)) * kDegrees;
        const float target = mathf::clamp(wanted, -maxSteer, maxSteer);
        const float steer = mathf::moveTowards(steer_, target, kSteerSpeed * engine().time().deltaTime);
        if (steer != steer_) {
            steer_ = steer;
            steerCos_ = std::cos(steer * 0.5f / kDegrees);
            steerSin_ = std::sin(steer * 0.5f / kDegrees);
        }
    }
    // The steer about y after the roll about x, multiplied out: every frame, for every wheel.
    const float r = roll_ * 0.5f / kDegrees;
    const float cr = std::cos(r), sr = std::sin(r), cs = steerCos_, ss = steerSin_;
    gameObject().transform().setLocalRotation(base_ * Quat(cs * cr, cs * sr, ss * cr, -ss * sr));
}

}  // namespace bc

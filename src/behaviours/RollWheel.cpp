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

float heading(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z);
}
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
    lastHeading_ = heading(car());
}

void RollWheel::update() {
    const Transform& c = car();
    const Vec3 p = c.position();
    const float moved = glm::dot(p - lastPosition_, c.forward());
    const float h = heading(c);
    const float turned = std::remainder(h - lastHeading_, 2 * std::numbers::pi_v<float>);
    lastPosition_ = p;
    lastHeading_ = h;

    roll_ = mathf::repeat(roll_ + moved / radius * kDegrees, 360);
    if (maxSteer > 0 && (moved != 0 || turned != 0)) {
        // The steer a two-axle car needs to turn by `turned` over `moved`; backwards it turns the
        // other way. Standing, the wheel keeps its last steer.
        const float wanted = std::atan2(wheelBase * turned * (moved < 0 ? -1.0f : 1.0f), std::fabs(moved)) * kDegrees;
        const float target = mathf::clamp(wanted, -maxSteer, maxSteer);
        steer_ = mathf::moveTowards(steer_, target, kSteerSpeed * engine().time().deltaTime);
    }
    gameObject().transform().setLocalRotation(base_ * angleAxis(steer_, kUp) * angleAxis(roll_, kRight));
}

}  // namespace bc

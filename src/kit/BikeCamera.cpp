#include "kit/BikeCamera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace bc {
namespace {

constexpr float kWallMargin = 0.3f;  // metres kept between the camera and a wall before it
constexpr float kNearRadius = 0.25f; // half the near plane's width, with room to spare
constexpr float kMovingMargin = 1.0f;  // metres more before what moves on its own
constexpr float kTwoPi = 6.2831853f;
constexpr float kMinBack = 1.0f;    // nearer the pivot than this, the camera is in the rider
constexpr float kRiseAbove = 1.8f;  // how far above the pivot it looks down from then
constexpr float kOpenShare = 0.8f;  // a bearing this clear of walls is open for the chase camera
constexpr std::array<float, 4> kSwings = {20, -20, 40, -40};  // bearings tried round a wall, degrees

bool movesOnItsOwn(const GameObject* o) {
    for (; o; o = o->transform().parent())
        if (o->getComponent<RigidBody>() || o->getComponent<NavMeshAgent>()) return true;
    return false;
}

// How far a ray of `length` is clear, given what it hit. A car is kept further off: it moves on
// after the camera has been placed for the frame.
float clearOf(bool found, const RaycastHit& hit, float length) {
    if (!found) return length;
    return movesOnItsOwn(hit.object) ? std::max(hit.distance - kMovingMargin, 0.0f) : hit.distance;
}

// The distance along the ray to the first solid thing but the bike, or `length`.
float clearHit(Engine& engine, const GameObject& bike, Vec3 origin, Vec3 d, float length) {
    RaycastHit hit;
    const bool found = raycast(engine, origin, d, length, hit, false, &bike);
    return clearOf(found, hit, length);
}

// `forward` flattened onto the level; `fallback` when it points straight up or down.
Vec3 levelHeading(Vec3 forward, Vec3 fallback) {
    forward.y = 0;
    const float len = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    return len > 1e-4f ? forward / len : fallback;
}

// `offset` turned about the vertical, if need be, to lie no more than `maxDegrees` from `back`.
Vec3 withinBearing(Vec3 offset, Vec3 back, float maxDegrees) {
    const float across = std::hypot(offset.x, offset.z);
    if (across < 1e-4f) return offset;
    const float toward = std::atan2(back.x, back.z);
    const float off = std::remainder(std::atan2(offset.x, offset.z) - toward, kTwoPi);
    const float limit = glm::radians(std::max(maxDegrees, 0.0f));
    if (std::fabs(off) <= limit) return offset;
    const float yaw = toward + std::copysign(limit, off);
    return {std::sin(yaw) * across, offset.y, std::cos(yaw) * across};
}

// `v` turned about the vertical by `degrees`.
Vec3 turnedAboutUp(Vec3 v, float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// `from` turned the fraction `k` of the way to `to` about the vertical.
Vec3 trailHeading(Vec3 from, Vec3 to, float k) {
    const float target = std::atan2(to.x, to.z);
    const float yaw = target - std::remainder(target - std::atan2(from.x, from.z), kTwoPi) * (1 - k);
    return {std::sin(yaw), 0, std::cos(yaw)};
}

}  // namespace

std::string gearText(const BikeControl& bike) {
    if (bike.NeutralGear) return "N";
    if (bike.currentGear == 0) return "R";
    return std::to_string(bike.currentGear);
}

void BikeCamera::describe(Fields<BikeCamera>& f) {
    using C = BikeCamera;
    f.required("bike", &C::bike).field("cameraObject", &C::cameraObject).field("distance", &C::distance)
        .field("height", &C::height).field("lookHeight", &C::lookHeight).field("lookAhead", &C::lookAhead)
        .field("followSpeed", &C::followSpeed).field("turnSpeed", &C::turnSpeed).field("maxLag", &C::maxLag)
        .field("maxLagAngle", &C::maxLagAngle).field("pivotHeight", &C::pivotHeight)
        .field("recoverSpeed", &C::recoverSpeed).field("swingSpeed", &C::swingSpeed).field("view", &C::view)
        .op("BikeAccelForward", &C::BikeAccelForward).op("BikeAccelBack", &C::BikeAccelBack)
        .op("BikeSteer", &C::BikeSteer).op("BikeHandBrake", &C::BikeHandBrake).op("BikeShift", &C::BikeShift)
        .op("SwitchView", &C::SwitchView);
}

void BikeCamera::awake() {
    if (!cameraObject) cameraObject = &gameObject();
    if (view < 0 || view >= viewCount()) view = 0;
}

void BikeCamera::start() {
    refreshDashboard();
    follow(0, true);
}

void BikeCamera::onActivated() { follow(0, true); }

void BikeCamera::update() {
    refreshDashboard();
    follow(engine().time().deltaTime, false);
}

int BikeCamera::viewCount() const { return 1 + static_cast<int>(bike->bikeSetting.cameraSwitchView.size()); }

void BikeCamera::SwitchView() {
    view = (view + 1) % viewCount();
    follow(0, true);
}

void BikeCamera::refreshDashboard() {
    dashboard.speed = bike->speed;
    dashboard.gear = gearText(*bike);
    dashboard.rpm = bike->motorRPM;
    dashboard.boost = bike->powerShift;
    dashboard.automatic = bike->bikeSetting.automaticGear;
}

Transform& BikeCamera::cameraTransform() const { return cameraObject->transform(); }

Vec3 BikeCamera::pivot() const { return bike->gameObject().transform().position() + kUp * pivotHeight; }

void BikeCamera::follow(float dt, bool snap) {
    Transform& cam = cameraTransform();
    const Transform& b = bike->gameObject().transform();
    // The bike's heading on the level, whatever its pitch or roll.
    const Vec3 heading = levelHeading(b.forward(), chaseHeading_);
    const Vec3 from = awayFromWalls(pivot(), heading);
    Vec3 wanted;
    Quat rotation;
    std::optional<Vec3> aim;
    std::optional<float> clearToWanted;  // when already cast for the wanted place
    GameObject* point = view > 0 ? bike->bikeSetting.cameraSwitchView[view - 1] : nullptr;
    if (point) {
        // Viewpoints ride with the bike, so the camera sits on them without lag.
        wanted = point->transform().position();
        rotation = point->transform().rotation();
    } else {
        // Chase: behind the heading, which it follows with a lag.
        chaseHeading_ = snap ? heading
                             : withinBearing(trailHeading(chaseHeading_, heading, mathf::clamp01(dt * turnSpeed)), heading,
                                             maxLagAngle);
        const Vec3 desired = b.position() - chaseHeading_ * distance + kUp * height;
        chasePosition_ = snap ? desired : chasePosition_ + (desired - chasePosition_) * mathf::clamp01(dt * followSpeed);
        const Vec3 gap = chasePosition_ - desired;
        const float lag = glm::length(gap);
        if (lag > maxLag) chasePosition_ = desired + gap * (std::max(maxLag, 0.0f) / lag);
        // However it trails, it stays within the lag angle of straight behind the bike.
        chasePosition_ = b.position() + withinBearing(chasePosition_ - b.position(), -heading, maxLagAngle);
        const float behind = clearReach(from, chasePosition_);
        const float swing = swingRoundWalls(from, b.position(), chasePosition_, behind, dt, snap);
        if (swing == 0) {
            wanted = chasePosition_;
            clearToWanted = behind;
        } else {
            wanted = b.position() + turnedAboutUp(chasePosition_ - b.position(), swing);
        }
        const GameObject* rider = bike->bikeSetting.bikerMan;
        aim = (rider ? rider->transform().position() : b.position() + kUp * lookHeight) + heading * lookAhead;
    }

    // Walls between the pivot and the wanted place bring the camera forward at once; it moves
    // back out at a bounded speed, so that passing a pillar does not make it jump.
    const Vec3 along = wanted - from;
    const float full = glm::length(along);
    const float clear = clearToWanted ? *clearToWanted : clearReach(from, wanted);
    const float blocked = full - clear;
    shortfall_ = snap ? blocked : std::max(blocked, shortfall_ - std::max(dt, 0.0f) * recoverSpeed);
    shortfall_ = std::clamp(shortfall_, 0.0f, full);
    Vec3 pos = full > 1e-5f ? from + along * ((full - shortfall_) / full) : wanted;
    // Pressed up to the rider (the bike against a wall): look down from above the rider instead.
    if (full > kMinBack && glm::distance(pos, from) < kMinBack) {
        const float up = clearHit(engine(), bike->gameObject(), from, kUp, kRiseAbove + kWallMargin) - kWallMargin;
        pos = from + kUp * std::max(up, 0.0f);
    }
    if (aim) {
        Vec3 look = *aim - pos;
        if (glm::dot(look, look) < 1e-8f) look = chaseHeading_;
        rotation = lookRotation(look, kUp);
    }
    cam.setPositionAndRotation(pos, rotation);
}

// A wall along the bike's flank, with the bike heading a little away from it, stands where the
// camera would be straight behind: it would come forward into the rider and look down from
// above, and the player would lose the street ahead. The camera swings round to the nearest open
// bearing instead, keeping to the side it has swung to, and back once behind is clear. A wall
// right behind the bike leaves no bearing open; then it comes forward as before.
float BikeCamera::swingRoundWalls(Vec3 from, Vec3 bikeAt, Vec3 wanted, float clearBehind, float dt, bool snap) {
    const Vec3 offset = wanted - bikeAt;
    auto open = [&](float degrees) {
        if (degrees == 0) return clearBehind >= kOpenShare * glm::length(wanted - from);
        const Vec3 to = bikeAt + turnedAboutUp(offset, degrees);
        const float full = glm::length(to - from);
        return full < 1e-5f || clearReach(from, to) >= kOpenShare * full;
    };
    if (open(0)) {
        swingTarget_ = 0;
    } else if (swingTarget_ == 0 || !open(swingTarget_)) {
        swingTarget_ = 0;
        std::array<float, kSwings.size()> order = kSwings;
        if (swing_ < 0)  // the side it is on first
            for (float& d : order) d = -d;
        for (float d : order)
            if (open(d)) {
                swingTarget_ = d;
                break;
            }
    }
    swing_ = snap ? swingTarget_ : mathf::moveTowards(swing_, swingTarget_, std::max(dt, 0.0f) * swingSpeed);
    return swing_;
}

// A bike scraping along a wall has its pivot almost in it; the rays start a little way out.
Vec3 BikeCamera::awayFromWalls(Vec3 p, Vec3 heading) const {
    const Vec3 side = glm::cross(heading, kUp);
    const float room = kNearRadius + kWallMargin;
    const std::array<Vec3, 5> dirs = {side, -side, heading, -heading, kUp};
    std::array<Ray, dirs.size()> rays;
    for (std::size_t i = 0; i < dirs.size(); ++i) rays[i] = {p, dirs[i], room};
    std::array<RaycastHit, dirs.size()> hits;
    std::array<bool, dirs.size()> found;
    raycastAll(engine(), rays.data(), rays.size(), hits.data(), found.data(), &bike->gameObject());
    Vec3 out = p;
    for (std::size_t i = 0; i < dirs.size(); ++i) out -= dirs[i] * (room - clearOf(found[i], hits[i], room));
    return out;
}

// The camera's near plane is a small ball swept from the pivot towards the camera's place, a
// margin past it; the camera stops a margin short of what it touches, thin posts included. A car
// between the camera and the bike counts as a wall: the bike stays in sight.
float BikeCamera::clearReach(Vec3 from, Vec3 to) const {
    const Vec3 along = to - from;
    const float total = glm::length(along);
    if (total < 1e-5f) return total;
    const Vec3 d = along / total;
    // The ball misses what it starts in (a bike scraping a wall has its pivot near one): the ray
    // along its middle does not.
    float reach = clearHit(engine(), bike->gameObject(), from, d, total + kWallMargin) - kWallMargin;
    RaycastHit hit;
    if (sphereCast(engine(), from, kNearRadius, d, total + kWallMargin, hit, &bike->gameObject())) {
        const float margin = movesOnItsOwn(hit.object) ? kWallMargin + kMovingMargin : kWallMargin;
        reach = std::min(reach, hit.distance - margin);
    }
    return std::clamp(reach, 0.0f, total);
}

}  // namespace bc

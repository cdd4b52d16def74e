#include "kit/BikeCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace bc {
namespace {

constexpr float kWallMargin = 0.3f;  // metres kept between the camera and a wall before it

// Bodies and agents cross the view and go; the camera looks past them.
bool movesOnItsOwn(const GameObject* o) {
    for (; o; o = o->transform().parent())
        if (o->getComponent<RigidBody>() || o->getComponent<NavMeshAgent>()) return true;
    return false;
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
        .field("height", &C::height).field("lookHeight", &C::lookHeight).field("followSpeed", &C::followSpeed)
        .field("turnSpeed", &C::turnSpeed).field("view", &C::view)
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

void BikeCamera::follow(float dt, bool snap) {
    Transform& cam = cameraTransform();
    const Transform& b = bike->gameObject().transform();
    if (view > 0) {
        // Viewpoints ride with the bike, so the camera sits on them without lag.
        GameObject* point = bike->bikeSetting.cameraSwitchView[view - 1];
        if (point) {
            cam.setPositionAndRotation(point->transform().position(), point->transform().rotation());
            return;
        }
    }
    // Chase: behind the bike's heading on the level, whatever its pitch or roll.
    Vec3 heading = b.forward();
    heading.y = 0;
    const float len = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    heading = len > 1e-4f ? heading / len : kForward;
    const Vec3 desired = b.position() - heading * distance + kUp * height;
    const GameObject* rider = bike->bikeSetting.bikerMan;
    const Vec3 aim = rider ? rider->transform().position() : b.position() + kUp * lookHeight;

    const Vec3 pos = clearOfWalls(aim, snap ? desired : cam.position() + (desired - cam.position()) * mathf::clamp01(dt * followSpeed));
    Vec3 look = aim - pos;
    if (glm::dot(look, look) < 1e-8f) look = heading;
    const Quat wanted = lookRotation(look, kUp);
    const Quat rot = snap ? wanted : glm::slerp(cam.rotation(), wanted, mathf::clamp01(dt * turnSpeed));
    cam.setPositionAndRotation(pos, rot);
}

// Where the camera would look from inside a wall or a building, it comes forward to just
// before it, towards what it aims at.
Vec3 BikeCamera::clearOfWalls(Vec3 aim, Vec3 pos) const {
    const Vec3 along = pos - aim;
    const float total = glm::length(along);
    if (total <= kWallMargin) return pos;
    const Vec3 d = along / total;
    float travelled = 0;
    for (int tries = 0; tries < 4 && travelled < total; ++tries) {
        RaycastHit hit;
        if (!raycast(engine(), aim + d * travelled, d, total - travelled, hit, false, &bike->gameObject())) return pos;
        if (!movesOnItsOwn(hit.object)) return aim + d * std::max(travelled + hit.distance - kWallMargin, 0.0f);
        travelled += hit.distance + 0.05f;
    }
    return pos;
}

}  // namespace bc

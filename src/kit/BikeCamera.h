#pragma once
// The kit's camera-and-dashboard component: the on-screen driving handlers, the chase camera
// with its switchable views, and the values the dashboard shows.
#include <string>

#include "bike/BikeControl.h"
#include "platform/front_end.h"

namespace bc {

// "N" in neutral, "R" in gear 0, otherwise the gear's number.
std::string gearText(const BikeControl& bike);

class BikeCamera : public Component {
public:
    BikeControl* bike = nullptr;
    GameObject* cameraObject = nullptr;  // carries the Camera; empty: this object
    float distance = 5.5f;     // behind the bike, metres
    float height = 2.2f;       // above it
    float lookHeight = 1.0f;   // aim above the bike's origin when there is no rider
    float lookAhead = 2.0f;    // the aim leads the bike by this along its heading, so a turn is seen early
    float followSpeed = 5.0f;  // fraction of the gap closed per second
    float turnSpeed = 3.0f;    // fraction of the heading's change followed per second
    float maxLag = 2.0f;       // the chase position trails its wanted place by at most this, metres
    float maxLagAngle = 30.0f; // and the heading it sits behind trails the bike's by at most this, degrees
    // The point above the bike's middle the camera is kept in sight of: walls between it and the
    // wanted place bring the camera forward.
    float pivotHeight = 0.8f;
    float recoverSpeed = 6.0f;  // metres per second the camera moves back out once a wall is passed
    float swingSpeed = 90.0f;   // degrees per second the chase camera swings round a wall on the bike's flank
    // 0 is the chase view; k >= 1 sits on the bike's k-th camera viewpoint.
    int view = 0;

    Dashboard dashboard;  // refreshed every frame

    // The on-screen handlers: they only store their argument in the bike.
    void BikeAccelForward(float amount) { bike->accelFwd = amount; }
    void BikeAccelBack(float amount) { bike->accelBack = amount; }
    void BikeSteer(float amount) { bike->steerAmount = amount; }
    void BikeHandBrake(bool on) { bike->brake = on; }
    void BikeShift(bool on) { bike->shift = on; }
    // Next view: chase, then each of the bike's viewpoints, then chase again.
    void SwitchView();

    int viewCount() const;
    // The point the camera keeps in sight, above the bike's middle.
    Vec3 pivot() const;
    static void describe(Fields<BikeCamera>& f);

private:
    void awake() override;
    void start() override;
    // A view switched on again starts where it belongs, not where it was last shown.
    void onActivated() override;
    void update() override;
    void refreshDashboard();
    void follow(float dt, bool snap);
    Vec3 awayFromWalls(Vec3 p, Vec3 heading) const;
    // The bearing, in degrees about the vertical, the chase camera is swung by from straight
    // behind; `clearBehind` is how far from `from` towards `wanted` is clear.
    float swingRoundWalls(Vec3 from, Vec3 bikeAt, Vec3 wanted, float clearBehind, float dt, bool snap);
    // How far from `from` towards `to` the camera's near plane stays clear of the static world.
    float clearReach(Vec3 from, Vec3 to) const;
    Transform& cameraTransform() const;

    // The chase state: the heading the camera sits behind and where it would stand with no wall.
    Vec3 chaseHeading_{0, 0, 1};
    Vec3 chasePosition_{0, 0, 0};
    float shortfall_ = 0;  // how far short of the wanted place walls hold the camera, eased off
    float swing_ = 0, swingTarget_ = 0;  // degrees round from straight behind, and where it heads
};

}  // namespace bc

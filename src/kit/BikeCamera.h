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
    float followSpeed = 5.0f;  // fraction of the gap closed per second
    float turnSpeed = 8.0f;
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
    static void describe(Fields<BikeCamera>& f);

private:
    void awake() override;
    void start() override;
    void update() override;
    void refreshDashboard();
    void follow(float dt, bool snap);
    Vec3 clearOfWalls(Vec3 aim, Vec3 pos) const;
    Transform& cameraTransform() const;
};

}  // namespace bc

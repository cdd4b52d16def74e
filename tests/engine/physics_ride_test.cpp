// The game's bike set-up on our wheel model, ridden by the bike's own drive rules (see Rider):
// it must stand, accelerate through the gears, brake, turn and slide.
#include <gtest/gtest.h>

#include "physics_fixtures.h"

using namespace bc;
using namespace bc::test;

namespace {

struct Ride {
    PhysicsEngine h;
    GameObject* bike = nullptr;
    Rider* rider = nullptr;

    Ride() {
        h.loadSceneText(scene(std::string(kFlatGround) + "," + bikeObject({})));
        bike = h->findByName("Bike");
        rider = &bike->addComponent<Rider>();
        h.steps(100);
    }
    float yaw() const { return bike->transform().eulerAngles().y; }
    float roll() const {
        const float z = bike->transform().eulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    // Runs until the speed reaches `speed` or `seconds` pass; the time it took.
    float until(float speed, float seconds) {
        for (int s = 0; s < seconds * 50; ++s) {
            if (rider->speed >= speed) return s / 50.0f;
            h.steps(1);
        }
        return seconds;
    }
};

}  // namespace

TEST(BikeRide, StandsStillOnItsWheels) {
    Ride r;
    const Vec3 start = r.bike->transform().position();
    r.h.steps(250);
    EXPECT_TRUE(r.rider->front->isGrounded());
    EXPECT_TRUE(r.rider->rear->isGrounded());
    EXPECT_LT(r.rider->speed, 0.05f);
    EXPECT_LT(glm::distance(r.bike->transform().position(), start), 0.01f);
    EXPECT_NEAR(r.roll(), 0, 0.1f);
}

TEST(BikeRide, AcceleratesThroughTheGearsThenBrakesToAStandstill) {
    Ride r;
    r.rider->accel = 1;
    EXPECT_LT(r.until(50, 30), 10.0f);
    EXPECT_LT(r.until(90, 60), 30.0f);
    EXPECT_GE(r.rider->gear, 4);
    EXPECT_NEAR(r.roll(), 0, 0.5f);
    r.rider->accel = -1;  // the back pedal brakes both wheels
    const float from = r.rider->speed;
    int steps = 0;
    while (r.rider->speed > 0.5f && steps < 500) r.h.steps(1), ++steps;
    EXPECT_LT(steps / 50.0f, from / 15.0f);  // better than 15 speed units a second
    r.h.steps(100);
    EXPECT_LT(r.rider->speed, 0.05f);  // and it stays put, the reverse gear's torque held by the brakes
}

TEST(BikeRide, TurnsTowardsTheSteeringAndStaysUpright) {
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        Ride r;
        r.rider->accel = 1;
        r.until(50, 20);
        const float before = r.yaw();
        r.rider->steer = steer;
        r.h.steps(150);
        float turned = r.yaw() - before;
        if (turned > 180) turned -= 360;
        if (turned < -180) turned += 360;
        EXPECT_GT(turned * steer, 45.0f);
        EXPECT_NEAR(r.roll(), 0, 0.5f);
        EXPECT_GT(r.rider->speed, 30);  // a turn, not a stop
    }
}

TEST(BikeRide, HandBrakeWithThrottleLowersTheRearGripAndTheRearSlides) {
    float slips[2] = {0, 0};
    for (int brake = 0; brake < 2; ++brake) {
        Ride r;
        r.rider->accel = 1;
        r.until(60, 30);
        r.rider->handBrake = brake == 1;
        r.rider->steer = 0.5f;
        for (int s = 0; s < 150; ++s) {
            r.h.steps(1);
            slips[brake] = std::max(slips[brake], std::fabs(r.rider->rear->state.hit.sidewaysSlip));
        }
        if (brake) {
            EXPECT_GT(r.rider->slip, 1.5f);  // the rear's stiffness is divided by this
        }
    }
    EXPECT_LT(slips[0], 0.25f);
    EXPECT_GT(slips[1], 0.5f);
}

// Headless rides on the test track with the real physics and scripted input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bike/BikeControl.h"
#include "bike/bike_trace.h"
#include "bike/register.h"
#include "bike_rig.h"
#include "engine/physics/register.h"
#include "kit/register.h"
#include "support/headless_engine.h"

using namespace bc;
using A = BikeTestAccess;

namespace {

// Loads the track scene once per test and gives access to the bike, its input and its wheels. Each
// test builds its own, so no ride inherits speed or gear from another.
struct Track {
    test::HeadlessEngine h;
    BikeControl* bike = nullptr;
    GameObject* root = nullptr;

    explicit Track(Vec3 start = {0, 1.25f, 0}) {
        // The component types are registered before the load because a scene refers to them by
        // name.
        registerPhysicsComponents();
        registerBikeComponents();
        registerKitComponents();
        installPhysicsAndNavigation(*h);
        h->loadSceneNow("Test Track");
        root = h->findByName("Bike");
        bike = root->getComponent<BikeControl>();
        // The start is set after loading and overrides the scene's own placement. The default
        // height lets the bike drop onto its wheels, hence the settling steps in the tests.
        root->transform().setPosition(start);
    }
    ScriptedInput& input() { return *h.input; }
    WheelCollider& wheel(int i) { return *A::wheels(*bike)[i].collider; }
    // At 0.02 s a step, 50 steps make one second; the loop limits below are written as 50 times
    // the seconds allowed.
    void step(int n = 1) { h.run(n, 0.02f); }
    // This is the cosine of the lean from vertical: 1 is upright and 0 is lying flat. A limit of
    // 0.99 allows about 8 degrees, 0.9 about 26 and 0.7 about 46.
    float uprightness() const { return glm::dot(root->transform().up(), kUp); }
    std::string state() const { return bikeTrace(*bike).dump(); }
    // Settles, then full throttle until `target` speed (at most a minute).
    void rideUpTo(float target) {
        step(50);
        input().setAxis("Vertical", 1);
        while (bike->speed < target && h->time().timeSinceLevelLoad < 60) step();
        // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. The throttle is still fully open on return.
        ASSERT_GE(bike->speed, target) << state();
    }
};

}  // namespace

TEST(TrackRide, SettlesUprightOnItsWheels) {
    Track t;
    t.step(150);
    EXPECT_TRUE(t.wheel(0).isGrounded());
    EXPECT_TRUE(t.wheel(1).isGrounded());
    EXPECT_LT(t.bike->speed, 0.5f) << t.state();
    EXPECT_GT(t.uprightness(), 0.99f) << t.state();
    EXPECT_FALSE(t.bike->crash);
}

TEST(TrackRide, FullThrottleShiftsUpInOrderAndKeepsTheLimit) {
    Track t;
    t.step(50);
    t.input().setAxis("Vertical", 1);
    // Only changes are recorded, starting from the initial gear, so a skipped gear or a shift back
    // down would show up in the list.
    std::vector<int> gears{t.bike->currentGear};
    float top = 0;
    // The ride ends after a minute or at z 3700, short of the wall that the head-on test hits
    // beyond 3880.
    for (int i = 0; i < 60 * 50 && t.root->transform().position().z < 3700; ++i) {
        t.step();
        if (t.bike->currentGear != gears.back()) gears.push_back(t.bike->currentGear);
        top = std::max(top, t.bike->speed);
        ASSERT_LE(t.bike->speed, t.bike->bikeSetting.LimitForwardSpeed) << t.state();
        ASSERT_GT(t.uprightness(), 0.9f) << t.state();
    }
    EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3, 4, 5}))
        << "top speed " << top << " after " << t.h->time().timeSinceLevelLoad << " s; " << t.state();
}

TEST(TrackRide, BrakingBringsItToAStop) {
    Track t;
    ASSERT_NO_FATAL_FAILURE(t.rideUpTo(60));
    t.input().setAxis("Vertical", -1);
    float slowest = t.bike->speed;
    // The loop stops at the first step below speed 1, so whatever the held pedal does after that
    // isn't judged.
    for (int i = 0; i < 50 * 20 && slowest >= 1; ++i) {
        t.step();
        slowest = std::min(slowest, t.bike->speed);
        ASSERT_GT(t.uprightness(), 0.9f) << t.state();
    }
    EXPECT_LT(slowest, 1) << t.state();
}

TEST(TrackRide, HandBrakeWithThrottleMakesTheRearSlide) {
    Track t;
    ASSERT_NO_FATAL_FAILURE(t.rideUpTo(40));
    t.input().setButton("Jump", true);
    float rearSlip = 0, frontSlip = 0;
    for (int i = 0; i < 50; ++i) {
        t.step();
        WheelHit rear, front;
        if (t.wheel(1).getGroundHit(rear)) rearSlip = std::max(rearSlip, std::fabs(rear.forwardSlip));
        if (t.wheel(0).getGroundHit(front)) frontSlip = std::max(frontSlip, std::fabs(front.forwardSlip));
    }
    // With full throttle and hand brake, slip moves 1% of the way towards 3 in each step. Starting
    // near 1, 50 steps give about 3 - 2 x 0.99^50 = 1.8, well above this limit.
    EXPECT_GT(A::slip(*t.bike), 1.1f);  // rear grip below the configured one
    // Sliding: the rear tyre is past the peak of its friction curve, the front rolls within it.
    const float peak = t.wheel(1).forwardFriction.extremumSlip;
    EXPECT_GT(rearSlip, peak) << t.state();
    EXPECT_LT(frontSlip, peak) << t.state();
    EXPECT_TRUE(A::Particle(*t.bike)[1]->getComponent<ParticleSystem>()->emissionEnabled);
}

TEST(TrackRide, BoostAboveFortyLiftsTheFrontAndDrainsTheReserve) {
    Track t;
    ASSERT_NO_FATAL_FAILURE(t.rideUpTo(45));
    t.input().setKey(keys::LeftShift, true);
    float lift = 0;
    for (int i = 0; i < 50; ++i) {
        t.step();
        lift = std::max(lift, A::Wheelie(*t.bike));
    }
    EXPECT_GT(lift, 5) << t.state();
    // A full reserve of 100 loses 0.4 a step, so one second of boost leaves about 80.
    EXPECT_LT(t.bike->powerShift, 85) << t.state();
    EXPECT_TRUE(A::shifting(*t.bike));
}

TEST(TrackRide, OffTheRampBothWheelsLeaveTheGroundAndItLandsUpright) {
    Track t({20, 1.25f, 20});
    t.step(50);
    t.input().setAxis("Vertical", 1);
    bool flew = false, landed = false;
    float lowestUpright = 1;
    for (int i = 0; i < 50 * 20 && !landed; ++i) {
        t.step();
        const bool air = !t.wheel(0).isGrounded() && !t.wheel(1).isGrounded();
        // Airtime counts only beyond z 60, so the drop at the start isn't taken for the jump.
        if (air && t.root->transform().position().z > 60) flew = true;
        if (flew && t.wheel(0).isGrounded() && t.wheel(1).isGrounded()) landed = true;
        lowestUpright = std::min(lowestUpright, t.uprightness());
    }
    ASSERT_TRUE(flew) << t.state();
    ASSERT_TRUE(landed) << t.state();
    t.step(50);
    EXPECT_GT(t.uprightness(), 0.95f) << t.state();
    EXPECT_GT(lowestUpright, 0.7f);
    EXPECT_FALSE(t.bike->crash);
}

TEST(TrackRide, IntoTheWallPlaysTheContactSoundAndStops) {
    Track t({0, 1.25f, 3800});
    t.step(50);
    t.input().setAxis("Vertical", 1);
    const AudioSource& hit = *t.bike->bikeSounds.lowCrash;
    for (int i = 0; i < 50 * 30 && hit.playCount() == 0; ++i) t.step();
    ASSERT_GT(hit.playCount(), 0) << t.state();
    EXPECT_GT(t.root->transform().position().z, 3880);
    t.input().setAxis("Vertical", 0);
    t.step(150);
    EXPECT_LT(t.bike->speed, 1) << t.state();
    // Together with the check above, this pins the bike between z 3880 and 3890.
    EXPECT_LT(t.root->transform().position().z, 3890);  // in front of it, not through it
    EXPECT_GT(t.uprightness(), 0.95f) << t.state();
}

// Steered hard into the side wall from 30 km/h with the throttle held, the bike slides along the
// wall and rides on, instead of sticking where it hit.
TEST(TrackRide, AGlancingHitOnAWallSlidesAlongIt) {
    Track t;
    ASSERT_NO_FATAL_FAILURE(t.rideUpTo(30));
    t.input().setAxis("Horizontal", 1);
    t.step(35);
    // After 0.7 s of full steering the bike runs straight again, so it meets the wall at an angle
    // instead of circling.
    t.input().setAxis("Horizontal", 0);
    const AudioSource& hit = *t.bike->bikeSounds.lowCrash;
    for (int i = 0; i < 50 * 10 && hit.playCount() == 0; ++i) t.step();
    ASSERT_GT(hit.playCount(), 0) << "never reached the wall; " << t.state();
    const float atWall = t.root->transform().position().z;
    t.step(150);
    // Covering 30 in 3 s means an average of 10 a second, which a bike stuck at the point of
    // impact can't reach.
    EXPECT_GT(t.root->transform().position().z - atWall, 30) << t.state();
    EXPECT_GT(t.bike->speed, 20) << t.state();
    EXPECT_GT(t.uprightness(), 0.9f) << t.state();
}

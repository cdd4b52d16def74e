// Drive step, first part: control input of both modes, crash posture, brake lights,
// reversing and the wanted wheel speed.
#include <gtest/gtest.h>

#include "bike_rig.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

namespace {

// In this mode the throttle comes from accelFwd and accelBack and the steering from steerAmount,
// not from the axes.
BikeRig touchBike() {
    return BikeRig([](BikeRig& r) { r.bike->controlMode = ControlMode::touch; });
}

}  // namespace

TEST(ControlInput, InactiveBikeTakesNoInput) {
    for (ControlMode mode : {ControlMode::simple, ControlMode::touch}) {
        BikeRig r([mode](BikeRig& r) {
            r.bike->controlMode = mode;
            r.bike->activeControl = false;
        });
        r.input().setAxis("Vertical", 1);
        r.input().setAxis("Horizontal", 1);
        r.input().setButton("Jump", true);
        r.input().setKey(keys::LeftShift, true);
        // The touch fields are filled along with the axes, so in either mode there is real input
        // to be ignored.
        r.bike->accelFwd = 1;
        r.bike->steerAmount = 1;
        for (int i = 0; i < 5; ++i) {
            // Set again before every step, to show that each step clears them and not just the
            // first.
            r.bike->brake = true;
            r.bike->shift = true;
            r.step();
            EXPECT_EQ(A::accel(*r.bike), 0);
            EXPECT_EQ(r.bike->steer, 0);
            EXPECT_FALSE(r.bike->brake);
            EXPECT_FALSE(r.bike->shift);
        }
        // A standing bike holds with the idle brake torque.
        EXPECT_EQ(r.front().brakeTorque, 3000);
        EXPECT_EQ(r.rear().brakeTorque, 3000);
    }
}

TEST(ControlInput, TouchModeThrottlePrefersTheForwardPedal) {
    struct Case { float fwd, back, accel; };
    // The back pedal counts only while the forward one is at 0: 0.3 with -0.5 gives 0.3, not their
    // sum.
    const Case cases[] = {{0, -0.5f, -0.5f}, {0.3f, -0.5f, 0.3f}, {0, 0, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        BikeRig r = touchBike();
        r.bike->accelFwd = c.fwd;
        r.bike->accelBack = c.back;
        r.step();
        EXPECT_EQ(A::accel(*r.bike), c.accel) << c.fwd << " " << c.back;
    }
}

TEST(ControlInput, TouchSteeringReachesFullLockInFifteenSteps) {
    BikeRig r = touchBike();
    r.bike->steerAmount = 1;
    float expected = 0;
    // Each step adds 0.07, so 14 steps reach 0.98, still below the lock. The sum is built by the
    // same repeated addition, which keeps the rounding alike.
    for (int i = 1; i <= 14; ++i) {
        r.step();
        expected += 0.07f;
        ASSERT_FLOAT_EQ(r.bike->steer, expected) << "step " << i;
        ASSERT_LT(r.bike->steer, 1);
    }
    r.step();
    // The fifteenth step would give 1.05 and is cut to exactly 1.
    EXPECT_EQ(r.bike->steer, 1);
}

TEST(ControlInput, TouchModeLeavesBrakeAndBoostToTheHandlers) {
    BikeRig r = touchBike();
    r.input().setButton("Jump", true);  // ignored in this mode
    r.bike->brake = false;
    r.bike->shift = true;
    r.step();
    // Jump is held, yet brake stays off and the boost set by hand stays on: the drive step writes
    // neither in this mode.
    EXPECT_FALSE(r.bike->brake);
    EXPECT_TRUE(r.bike->shift);
}

TEST(ControlInput, SimpleModeReadsAxesButtonAndShiftKeys) {
    struct Case { float vertical, horizontal; bool jump; int key; bool shift; };
    // Key 0 means no key. The Space row shows that only the two shift keys boost, and that the
    // brake comes from the button named Jump.
    const Case cases[] = {
        {1, 0.5f, false, 0, false},
        {-0.4f, -1, true, keys::LeftShift, true},
        {0, 0.05f, false, keys::RightShift, true},
        {0.2f, 0, true, keys::Space, false},
    };
    for (const Case& c : cases) {
        BikeRig r;
        r.input().setAxis("Vertical", c.vertical);
        r.input().setAxis("Horizontal", c.horizontal);
        r.input().setButton("Jump", c.jump);
        if (c.key) r.input().setKey(c.key, true);
        r.step();
        EXPECT_EQ(A::accel(*r.bike), c.vertical);
        // Smoothed by at most 0.1 a step.
        EXPECT_FLOAT_EQ(r.bike->steer, std::fabs(c.horizontal) <= 0.1f ? c.horizontal : (c.horizontal > 0 ? 0.1f : -0.1f));
        EXPECT_EQ(r.bike->brake, c.jump);
        EXPECT_EQ(r.bike->shift, c.shift);
    }
}

TEST(ControlInput, CrashZeroesSteeringOnlyInSimpleMode) {
    for (ControlMode mode : {ControlMode::simple, ControlMode::touch}) {
        BikeRig r([mode](BikeRig& r) { r.bike->controlMode = mode; });
        r.input().setAxis("Horizontal", 1);
        r.input().setAxis("Vertical", 1);
        r.input().setButton("Jump", true);
        r.bike->steerAmount = 1;
        r.bike->accelFwd = 1;
        // Three steps bring the steering to 0.3 in simple mode and 0.21 in touch mode, both over
        // the 0.2 that the checks compare with.
        r.step(3);
        ASSERT_GT(r.bike->steer, 0.2f);
        r.bike->crash = true;
        // Set by hand because no shift key is held; simple mode has to clear it and touch mode has
        // to keep it.
        r.bike->shift = true;
        r.step();
        if (mode == ControlMode::simple) {
            EXPECT_EQ(r.bike->steer, 0);
            EXPECT_EQ(A::accel(*r.bike), 0);
            EXPECT_FALSE(r.bike->brake);
            EXPECT_FALSE(r.bike->shift);
        } else {
            // A crash does not reach the touch input, so steering, throttle and boost carry on.
            EXPECT_GT(r.bike->steer, 0.2f);
            EXPECT_EQ(A::accel(*r.bike), 1);
            EXPECT_TRUE(r.bike->shift);
        }
    }
}

TEST(ControlInput, UnnamedModeChangesNothing) {
    // 3 matches neither mode, so no input branch runs and the values set below must survive the
    // step.
    BikeRig r([](BikeRig& r) { r.bike->controlMode = static_cast<ControlMode>(3); });
    r.bike->steer = 0.4f;
    r.bike->brake = true;
    r.input().setAxis("Horizontal", -1);
    r.step();
    EXPECT_EQ(r.bike->steer, 0.4f);
    EXPECT_TRUE(r.bike->brake);
}

TEST(CrashPosture, FreesTheBodyAndSwapsTheWheelColliders) {
    // A centre other than zero, so that the move to (0, 0, 0) in a crash can be told from no
    // change.
    BikeRig r([](BikeRig& r) { r.bike->bikeSetting.shiftCentre = {0, -0.5f, 0.1f}; });
    r.touchBoth(r.street);  // in the air the centre of mass would move again
    r.step();
    EXPECT_EQ(r.body->constraints_, kFreezeRotationZ);
    EXPECT_EQ(r.body->centerOfMass_, (Vec3{0, -0.5f, 0.1f}));
    // Each wheel has two colliders, the wheel collider and the one on its model, and just one of
    // them is on: the first while riding, the second after a crash.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(r.wheel(i).enabled());
        EXPECT_FALSE(r.wheels()[i].wheel->getComponent<Collider>()->enabled());
    }
    r.bike->crash = true;
    r.step();
    EXPECT_EQ(r.body->constraints_, kFreezeNone);
    EXPECT_EQ(r.body->centerOfMass_, (Vec3{0, 0, 0}));
    EXPECT_EQ(r.body->angularDrag_, 0);  // touching while crashed
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(r.wheel(i).enabled());
        EXPECT_TRUE(r.wheels()[i].wheel->getComponent<Collider>()->enabled());
    }
}

TEST(BrakeLights, GlowWhileBrakingOrStanding) {
    struct Case { float speed, vertical, target; };
    // Standing means a speed below 1, so 0.5 glows even with full throttle and 1 does not.
    const Case cases[] = {{0, 0, 8}, {0.5f, 1, 8}, {20, -1, 8}, {20, 0, 0}, {20, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        BikeRig r;
        r.brakeLight->intensity = 4;
        r.setSpeed(c.speed);
        r.input().setAxis("Vertical", c.vertical);
        r.step();
        // One step covers a tenth of the way. Starting midway at 4 shows both directions: 4.4
        // towards 8 and 3.6 towards 0.
        EXPECT_FLOAT_EQ(r.brakeLight->intensity, 4 + (c.target - 4) * 0.1f) << c.speed << " " << c.vertical;
    }
}

namespace {

// A bike past its start-up wait, standing still.
BikeRig readyToReverse() {
    BikeRig r;
    // 252 steps of 0.02 s make 5.04 s; temp is true once the wait is over.
    r.step(252);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(A::temp(*r.bike));
    return r;
}

}  // namespace

TEST(Reverse, HoldingTheKeyAtAStandstillEngagesIt) {
    BikeRig r = readyToReverse();
    // The start-up steps may have logged lines of their own, so only those after this point are
    // counted.
    const std::size_t before = r.h->log().size();
    r.input().setKey(keys::O, true);
    r.step(3);
    EXPECT_TRUE(r.bike->Backward);
    EXPECT_TRUE(r.rig->switchOn("Forward"));
    // The brake button is hidden for as long as reverse is engaged and comes back when the key is
    // let go.
    EXPECT_FALSE(r.brakeBtn->activeSelf());
    ASSERT_EQ(r.h->log().size(), before + 3);  // one line a step
    for (std::size_t i = before; i < r.h->log().size(); ++i) EXPECT_EQ(r.h->log().lines()[i].text, "backwardTrue");

    // It stays while the key is held, whatever the speed.
    r.setSpeed(150);
    r.step();
    EXPECT_TRUE(r.bike->Backward);

    r.input().setKey(keys::O, false);
    r.step();
    EXPECT_FALSE(r.bike->Backward);
    EXPECT_FALSE(r.rig->switchOn("Forward"));
    EXPECT_TRUE(r.brakeBtn->activeSelf());
}

TEST(Reverse, NeedsAStandstillToEngage) {
    BikeRig r = readyToReverse();
    // Already too fast to engage, and three steps with the key held do not change that.
    r.setSpeed(1.5f);
    r.input().setKey(keys::O, true);
    r.step(3);
    EXPECT_FALSE(r.bike->Backward);
    EXPECT_FALSE(r.rig->switchOn("Forward"));
}

TEST(Reverse, InvertsTheThrottleBelowTheBound) {
    struct Case { float speed, vertical, accel; };
    // Bound: gears[0] x -10 = 100.
    const Case cases[] = {{0, -1, 1}, {0, 1, -1}, {99, -0.5f, 0.5f}, {100, -0.5f, -0.5f}, {120, 1, 1}};
    for (const Case& c : cases) {
        BikeRig r = readyToReverse();
        r.input().setKey(keys::O, true);
        // Must come before the speed is set, since reverse would not engage at 99 or more; once
        // engaged it holds while the key is down.
        r.step();  // engaged at a standstill
        r.setSpeed(c.speed);
        r.input().setAxis("Vertical", c.vertical);
        // Taken before the step under test, because the smoothing keeps nine tenths of this old
        // value.
        const float wanted = A::wantedRPM(*r.bike);
        r.step();
        ASSERT_TRUE(r.bike->Backward);
        EXPECT_EQ(A::accel(*r.bike), c.accel) << c.speed;
        // The wanted wheel speed follows the inverted throttle (unless a wheel brakes it to 0).
        if (c.accel > 0) {
            // A throttle of 1 adds 550 and one of 0.5 adds 275.
            EXPECT_FLOAT_EQ(A::wantedRPM(*r.bike), c.accel * 5500 * 0.1f + wanted * 0.9f);
        }
    }
}

TEST(Reverse, BackPedalAtAStandstillSelectsReverseBeforeTheInversion) {
    BikeRig r = readyToReverse();
    r.bike->currentGear = 1;
    r.input().setKey(keys::O, true);
    r.input().setAxis("Vertical", -1);
    r.step();
    EXPECT_EQ(r.bike->currentGear, 0);
    // The gear selection sees the raw -1 and goes from first into reverse, and only then does the
    // sign change. The other way round it would see full throttle and stay in first.
    EXPECT_EQ(A::accel(*r.bike), 1);
}

// Let go of the reverse key while still rolling back: the forward pedal brakes the automatic
// gearbox down to where it can shift up, and drives a manual one on in the reverse it was put in.
TEST(Reverse, ForwardPedalWhileRollingBackInReverse) {
    struct Case { bool automatic; float speed; float accel; int gear; };
    // At 15 the automatic gearbox is too fast to leave reverse, so the pedal turns into a brake of
    // -1; at 3 it shifts into first and drives. The manual one keeps both its gear and the
    // throttle.
    const Case cases[] = {{true, 15, -1, 0}, {true, 3, 1, 1}, {false, 15, 1, 0}};
    for (const Case& c : cases) {
        BikeRig r = readyToReverse();
        r.bike->bikeSetting.automaticGear = c.automatic;
        r.bike->currentGear = 0;
        r.setSpeed(c.speed);
        r.input().setAxis("Vertical", 1);
        r.step();
        EXPECT_EQ(A::accel(*r.bike), c.accel) << c.automatic << " at " << c.speed;
        EXPECT_EQ(r.bike->currentGear, c.gear) << c.automatic << " at " << c.speed;
    }
}

TEST(WantedRPM, FollowsTheThrottleSmoothly) {
    BikeRig r;
    r.bike->currentGear = 1;
    r.input().setAxis("Vertical", 1);
    r.step();
    // A tenth of the target 5500 is added to nine tenths of the old value: 550 from 0, then 1045.
    EXPECT_FLOAT_EQ(A::wantedRPM(*r.bike), 550);
    r.step();
    EXPECT_FLOAT_EQ(A::wantedRPM(*r.bike), 550 + 550 * 0.9f);
    r.input().setAxis("Vertical", -1);  // braking sets it to 0
    r.step();
    // Braking skips the smoothing; with it, 940.5 would be left.
    EXPECT_EQ(A::wantedRPM(*r.bike), 0);
}

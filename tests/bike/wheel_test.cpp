// Drive step, per wheel: braking and slip, the rear wheel's grip, the boost and wheel spin.
#include <gtest/gtest.h>

#include "bike_rig.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

TEST(Slip, FirstStepRaisesItTwice) {
    BikeRig r([](BikeRig& r) { r.bike->bikeSetting.stiffness = 1.5f; });
    r.step();
    // 0 -> 0.02 on the front wheel, then -> 0.0396 on the rear.
    EXPECT_FLOAT_EQ(A::slip(*r.bike), 0.0396f);
    EXPECT_FLOAT_EQ(r.rear().forwardFriction.stiffness, 1.5f / 0.0396f);
    EXPECT_FLOAT_EQ(r.rear().sidewaysFriction.stiffness, 1.5f / 0.0396f);
    EXPECT_EQ(r.front().forwardFriction.stiffness, 1.5f);
    r.step();
    EXPECT_FLOAT_EQ(A::slip(*r.bike), mathf::lerp(mathf::lerp(0.0396f, 1, 0.02f), 1, 0.02f));
}

TEST(Slip, FirstStepFrontValue) {
    // With only the hand brake, the front wheel leaves slip alone and the rear raises it once.
    BikeRig r;
    r.input().setButton("Jump", true);
    r.step();
    EXPECT_FLOAT_EQ(A::slip(*r.bike), 0.02f);
}

TEST(Braking, TorquesAndSlipByPedalAndHandBrake) {
    struct Case {
        const char* name;
        float vertical;
        bool handBrake;
        float speed;
        float frontTorque, rearTorque;
        float slipTarget, slipRate;  // rear wheel's run; the front's is checked by torque
        bool wantedZero;
    };
    const Case cases[] = {
        // The front keeps the 3000 it had from the step before (no throttle).
        {"hand brake alone", 0, true, 10, 3000, 8000, 1, 0.002f, true},
        {"hand brake with full throttle", 1, true, 10, 3000, 8000, 3, 0.01f, true},
        {"back pedal", -1, false, 10, 8000, 8000, 1, 0.002f, true},
        {"back pedal at a standstill", -0.5f, false, 0.5f, 8000, 8000, 1, 0.02f, true},
        {"rolling without throttle", 0, false, 10, 3000, 3000, 1, 0.02f, false},
        {"throttle", 0.5f, false, 10, 0, 0, 1, 0.02f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r;
        r.bike->currentGear = 1;
        r.setSpeed(c.speed);
        r.step();  // no input: both wheels hold with 3000
        r.input().setAxis("Vertical", c.vertical);
        r.input().setButton("Jump", c.handBrake);
        float before = A::slip(*r.bike);
        r.step();
        EXPECT_EQ(r.front().brakeTorque, c.frontTorque);
        EXPECT_EQ(r.rear().brakeTorque, c.rearTorque);
        // Run the front's change (if it has one) and then the rear's.
        const bool frontBrakes = c.vertical < 0;
        const bool frontFree = !c.handBrake && c.vertical >= 0;
        if (frontBrakes) before = mathf::lerp(before, 1, c.speed > 1 ? 0.002f : 0.02f);
        if (frontFree) before = mathf::lerp(before, 1, 0.02f);
        const float rate = c.slipTarget == 3 ? c.vertical * 0.01f : c.slipRate;
        EXPECT_FLOAT_EQ(A::slip(*r.bike), mathf::lerp(before, c.slipTarget, rate));
        EXPECT_FLOAT_EQ(A::wantedRPM(*r.bike), c.wantedZero ? 0 : c.vertical * 550);
    }
}

TEST(Grip, HandBrakeWithThrottleLoosensTheRear) {
    BikeRig r;
    r.bike->currentGear = 1;
    r.setSpeed(30);
    r.input().setAxis("Vertical", 1);
    r.input().setButton("Jump", true);
    r.step(400);
    EXPECT_GT(A::slip(*r.bike), 2.9f);
    EXPECT_LT(A::slip(*r.bike), 3.0f);
    EXPECT_NEAR(r.rear().forwardFriction.stiffness, 1 / 3.0f, 0.01f);
    EXPECT_EQ(r.front().forwardFriction.stiffness, 1);
}

namespace {

// A bike in first gear at speed 50 with the boost key held.
BikeRig boosting() {
    BikeRig r;
    r.bike->currentGear = 1;
    r.setSpeed(50);
    r.input().setKey(keys::LeftShift, true);
    return r;
}

}  // namespace

TEST(Boost, DrainsAtTwentyAndRefillsAtTenPerSecond) {
    BikeRig r = boosting();
    r.step();
    // The first run only makes the boost ready; the second drains.
    EXPECT_TRUE(A::shifmotor(*r.bike));
    EXPECT_TRUE(A::shifting(*r.bike));
    EXPECT_NEAR(r.bike->powerShift, 99.8f, 1e-4f);
    float before = r.bike->powerShift;
    r.step(50);
    EXPECT_NEAR(before - r.bike->powerShift, 20, 1e-3f);
    EXPECT_EQ(r.bike->curTorque, 150);
    EXPECT_TRUE(r.nitro->isPlaying());
    EXPECT_GT(r.exhaust1->rateOverTime, 45);
    EXPECT_GT(r.exhaust2->rateOverTime, 45);

    r.input().setKey(keys::LeftShift, false);
    before = r.bike->powerShift;
    r.step(50);
    EXPECT_NEAR(r.bike->powerShift - before, 10, 1e-3f);
    EXPECT_FALSE(A::shifting(*r.bike));
    EXPECT_EQ(r.bike->curTorque, 120);
    EXPECT_TRUE(A::shifmotor(*r.bike));  // released early: ready again at once
    EXPECT_LT(r.exhaust1->rateOverTime, 1);
    EXPECT_FALSE(r.nitro->isPlaying());  // faded out at 2 a second
    EXPECT_EQ(r.nitro->volume, 0);
}

TEST(Boost, EmptyReserveStopsItUntilAboveTwenty) {
    BikeRig r = boosting();
    r.input().setKey(keys::LeftShift, false);
    r.step();  // ready
    r.bike->powerShift = 10;
    r.input().setKey(keys::LeftShift, true);
    int steps = 0;
    while (r.bike->powerShift > 0 && steps < 100) {
        r.step();
        ++steps;
        ASSERT_TRUE(A::shifting(*r.bike));
    }
    EXPECT_NEAR(steps, 25, 1);  // 10 at 0.4 a step
    EXPECT_EQ(r.bike->curTorque, 120);  // already the plain torque in the run that emptied it
    // The run after the one that emptied it clears the ready state; then it refills, key held.
    r.step();
    EXPECT_FALSE(A::shifmotor(*r.bike));
    EXPECT_FALSE(A::shifting(*r.bike));
    // Refilling with the key held; the boost starts again in the step the reserve passes 20.
    int refill = 0;
    while (!A::shifting(*r.bike) && refill < 200) {
        ASSERT_FALSE(A::shifmotor(*r.bike));
        r.step();
        ++refill;
    }
    EXPECT_NEAR(refill, 101, 1);  // 20 at 0.2 a step
    EXPECT_TRUE(A::shifmotor(*r.bike));
    EXPECT_NEAR(r.bike->powerShift, 20, 0.4f);
    EXPECT_EQ(r.bike->curTorque, 150);
}

TEST(Boost, NeedsForwardGearSpeedAndTheKey) {
    struct Case { const char* name; int gear; bool neutral; float speed; bool key; };
    const Case cases[] = {
        {"speed 40", 1, false, 40, true},
        {"gear 0", 0, false, 60, true},
        {"neutral", 0, true, 60, true},
        {"no key", 3, false, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r([&](BikeRig& r) { r.bike->bikeSetting.automaticGear = !c.neutral; });
        r.bike->currentGear = c.gear;
        r.bike->NeutralGear = c.neutral;
        r.bike->powerShift = 50;
        r.setSpeed(c.speed);
        r.input().setKey(keys::LeftShift, c.key);
        r.step(10);
        EXPECT_FALSE(A::shifting(*r.bike));
        EXPECT_NEAR(r.bike->powerShift, 52, 1e-3f);
        EXPECT_EQ(r.bike->curTorque, 120);
    }
}

TEST(WheelSpin, ModelTurnsWithTheColliderAndHoldsWhileBraking) {
    BikeRig r;
    r.bike->currentGear = 1;
    r.setSpeed(20);
    r.front().state.rpm = 300;  // 5 turns a second: 36 degrees a step
    r.rear().state.rpm = -150;
    r.input().setAxis("Vertical", 0.5f);
    r.step();
    EXPECT_NEAR(r.wheels()[0].rotation, 36, 1e-3f);
    EXPECT_NEAR(r.wheels()[1].rotation, 360 - 18, 1e-3f);
    const Quat q = r.wheelFront->transform().localRotation();
    EXPECT_NEAR(std::fabs(glm::dot(q, fromEuler(36, 0, 0))), 1, 1e-5f);
    r.step(10);
    EXPECT_NEAR(r.wheels()[0].rotation, 36, 1e-2f);  // 11 x 36 = 396: once round and on
    // Braking puts both back to the angle the rear wheel had before its last free spin, and
    // they spin on from there.
    const float held = mathf::repeat(r.wheels()[1].rotation + 18, 360);
    r.input().setAxis("Vertical", -1);
    r.step();
    EXPECT_NEAR(r.wheels()[0].rotation, mathf::repeat(held + 36, 360), 1e-2f);
    EXPECT_NEAR(r.wheels()[1].rotation, mathf::repeat(held - 18, 360), 1e-2f);
}

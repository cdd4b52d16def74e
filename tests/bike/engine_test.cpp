// Drive step: engine speed, torque of the gear, drive torque with the speed limits, steering
// and the engine-sound mix.
#include <gtest/gtest.h>

#include "bike/drive_formulas.h"
#include "bike_rig.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

// The band is the engine speed divided by 250, cut to a whole number and held within 0 to 21. So
// 5249 / 250 = 20.996 gives 20, 9000 / 250 = 36 is held at 21, and a negative speed gives 0.
TEST(EngineFormulas, EfficiencyBands) {
    struct Case { float rpm; int band; };
    const Case cases[] = {{0, 0}, {249.9f, 0}, {250, 1}, {1750, 7}, {5200, 20}, {5249, 20},
                          {5250, 21}, {5500, 21}, {9000, 21}, {-300, 0}};
    for (const Case& c : cases) EXPECT_EQ(drive::efficiencyBand(c.rpm, 250, 22), c.band) << c.rpm;
}

// The limiter does not clamp to its threshold: 5500 passes unchanged, and anything above falls
// back to 5200.
TEST(EngineFormulas, LimiterDropsTo5200) {
    EXPECT_EQ(drive::limitEngineSpeed(5500), 5500);
    EXPECT_EQ(drive::limitEngineSpeed(5500.5f), 5200);
    EXPECT_EQ(drive::limitEngineSpeed(9000), 5200);
}

// Pitch is 0.6 + (rpm - idle) / (up - idle), held within 0.4 and 6. At 0 rpm that is 0.6 - 700 /
// 3300 = 0.39, raised to 0.4; with shift-up at 800 it is 0.6 + 45, cut to 6.
TEST(EngineFormulas, PitchBounds) {
    struct Case { float rpm, idle, up, pitch; };
    const Case cases[] = {{0, 700, 4000, 0.4f}, {700, 700, 4000, 0.6f}, {4000, 700, 4000, 1.6f},
                          {5200, 700, 4000, 0.6f + 4500 / 3300.0f}, {5200, 700, 800, 6}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(drive::enginePitch(c.rpm, c.idle, c.up), c.pitch) << c.rpm;
}

// Up to the reference speed of 30 the full angle applies; above it the angle is 30 * 30 / speed,
// so 60 gives 15 and 90 gives 10. At 2000 the quotient would be 0.45, and the floor of 1 takes
// over.
TEST(EngineFormulas, SteerAngleShrinksWithSpeed) {
    struct Case { float speed, angle; };
    const Case cases[] = {{0, 30}, {30, 30}, {60, 15}, {90, 10}, {900, 1}, {2000, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(drive::steerAngle(1, 30, c.speed, 30), c.angle) << c.speed;
    EXPECT_FLOAT_EQ(drive::steerAngle(-0.5f, 30, 0, 30), -15);
    // A maximum angle of 0 must win over the floor of 1, or the rear wheel would steer.
    EXPECT_EQ(drive::steerAngle(1, 0, 10, 30), 0);  // the rear wheel
}

namespace {

// One step in first gear at full throttle from a standstill, the engine at `rpm` before it.
BikeRig firstGearStep(float rpm) {
    // Gear and engine speed are set once the rig is awake, so they are the values the single step
    // starts from.
    BikeRig r;
    r.bike->currentGear = 1;
    r.bike->motorRPM = rpm;
    r.input().setAxis("Vertical", 1);
    r.step();
    return r;
}

}  // namespace

// The rows separate the order of the calculation. 6000 becomes 5700, is limited to 5200 and lands
// in band 20 (0.1); 5600 becomes 5320, passes the limiter and lands in band 21 (0.05). Limiting
// before the 95 % blend, or taking the band from the old speed, would give other torques.
TEST(EngineTorque, UsesTheBandOfTheNewEngineSpeed) {
    struct Case { float rpmBefore; float efficiency; };
    // The rear wheel stands, so the engine speed falls to 95 % of its value before the step.
    const Case cases[] = {{0, 0.6f}, {6000, 0.1f} /* 5700 -> limiter 5200 */, {5600, 0.05f} /* 5320 */,
                          {2000, 1.0f} /* 1900 */};
    for (const Case& c : cases) {
        BikeRig r = firstGearStep(c.rpmBefore);
        // The torque builds from 0: the first step gives exactly the gear's torque.
        EXPECT_FLOAT_EQ(r.rear().motorTorque, 120 * 9 * c.efficiency) << c.rpmBefore;
        // The engine drives the rear wheel alone.
        EXPECT_EQ(r.front().motorTorque, 0);
    }
}

// The first step gives 120 * 9 * 0.6 = 648, a tenth of the 6480 expected here. The wheel stands
// still throughout, so the engine speed sinks towards 0 and the efficiency settles at the 0.6 of
// band 0; 200 steps bring the torque within the tolerance of 1.
TEST(EngineTorque, BuildsTowardsTenTimesTheGearTorque) {
    BikeRig r;
    r.bike->currentGear = 1;
    r.input().setAxis("Vertical", 1);
    r.step(200);
    EXPECT_NEAR(r.rear().motorTorque, 10 * 120 * 9 * 0.6f, 1);
}

// Each step keeps 95 % of the old engine speed and adds 5 % of the size of the contribution. Third
// gear: 1900 + 0.05 * 1800 = 1990. The hand brake in first gives 1900 + 0.05 * 6300 = 2215, while
// following the wheel would give 1900 + 0.05 * 3600 = 2080, so the two sources cannot be confused.
TEST(EngineSpeed, FollowsTheDrivenWheelThroughTheRatio) {
    struct Case { const char* name; int gear; bool neutral; float vertical; bool handBrake; float wheelRpm; float contribution; };
    const Case cases[] = {
        {"wheel in third", 3, false, 0.5f, false, 400, 400 * 4.5f},
        {"wheel backwards in reverse", 0, false, 0, false, -100, 1000},
        {"neutral follows the throttle", 0, true, 0.5f, false, 400, 700 * 2 * 0.5f * 10},
        {"hand brake in first follows the throttle", 1, false, 1, true, 400, 700 * 9},
        {"hand brake in second follows the wheel", 2, false, 1, true, 400, 400 * 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r([&](BikeRig& r) { r.bike->bikeSetting.automaticGear = !c.neutral; });
        r.bike->currentGear = c.gear;
        r.bike->NeutralGear = c.neutral;
        r.bike->motorRPM = 2000;  // between the shift speeds: the automatic box stays
        r.rear().state.rpm = c.wheelRpm;
        r.setSpeed(20);
        r.input().setAxis("Vertical", c.vertical);
        // The hand brake is read from the button named "Jump".
        r.input().setButton("Jump", c.handBrake);
        r.step();
        EXPECT_FLOAT_EQ(r.bike->motorRPM, 2000 * 0.95f + std::fabs(c.contribution) * 0.05f);
    }
}

TEST(DriveTorque, CutAndBrakedAtTheSpeedLimits) {
    struct Case { int gear; float speed; bool drive; };
    const Case cases[] = {{1, 219, true}, {1, 220, false}, {5, 230, false}, {0, 59, true}, {0, 60, false}, {0, 80, false}};
    for (const Case& c : cases) {
        // Reverse driven on the forward pedal: a manual gearbox put in reverse (the automatic one brakes).
        BikeRig r([&](BikeRig& r) { r.bike->bikeSetting.automaticGear = c.gear != 0; });
        r.bike->currentGear = c.gear;
        r.bike->NeutralGear = false;
        r.setSpeed(c.speed);
        r.input().setAxis("Vertical", 1);
        r.step();
        // Gear 0 is reverse, and its ratio keeps its sign here, so the expected torque takes its
        // direction from the gear table.
        const float ratio = r.bike->bikeSetting.gears[c.gear];
        if (c.drive) {
            EXPECT_FLOAT_EQ(r.rear().motorTorque, 120 * ratio * 0.6f) << c.gear << " " << c.speed;
            EXPECT_EQ(r.rear().brakeTorque, 0);
        } else {
            EXPECT_EQ(r.rear().motorTorque, 0) << c.gear << " " << c.speed;
            EXPECT_EQ(r.rear().brakeTorque, 2000);
        }
    }
}

TEST(DriveTorque, NoneWithoutThrottleInNeutralOrOverTheWantedSpeed) {
    struct Case { const char* name; float vertical; bool handBrake; bool neutral; float wheelRpm; };
    const Case cases[] = {
        {"no throttle", 0, false, false, 0},
        {"hand brake", 1, true, false, 0},
        {"neutral", 1, false, true, 0},
        {"wheel faster than wanted", 1, false, false, 600},  // wanted after one step: 550
        {"braking wants 0", -1, false, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r([&](BikeRig& r) { r.bike->bikeSetting.automaticGear = !c.neutral; });
        r.bike->currentGear = c.neutral ? 0 : 2;
        r.bike->NeutralGear = c.neutral;
        r.bike->motorRPM = 2500;
        r.setSpeed(20);
        // Starts from a non-zero torque, so the 0 expected below shows that the step cleared it
        // and did not merely leave it alone.
        r.rear().motorTorque = 500;
        r.rear().state.rpm = c.wheelRpm;
        r.input().setAxis("Vertical", c.vertical);
        r.input().setButton("Jump", c.handBrake);
        r.step();
        EXPECT_EQ(r.rear().motorTorque, 0);
    }
}

// Touch mode takes its steering from `steerAmount`, so no axis is scripted. The 20 steps give the
// steering time to reach its full 30; at speed 60 the angle is then 30 * 30 / 60 = 15 after one
// more step.
TEST(Steering, FrontWheelOnlyAndLessWithSpeed) {
    BikeRig r([](BikeRig& r) { r.bike->controlMode = ControlMode::touch; });
    r.bike->steerAmount = 1;
    r.step(20);
    EXPECT_EQ(r.front().steerAngle, 30);
    EXPECT_EQ(r.rear().steerAngle, 0);
    r.setSpeed(60);
    r.step();
    EXPECT_FLOAT_EQ(r.front().steerAngle, 15);
}

namespace {

struct SoundCase {
    const char* name;
    int gear;
    float rpm;          // engine speed the step ends with (held there by the wheel)
    float vertical;
    float shiftTime;    // before the step
    float pitchBefore;  // PitchDelay before the step
    bool gearMix;       // false: the idle mix
    // Which source the gear mix favours: true moves high towards 0.5 and low towards 0, false the
    // reverse. Not looked at when `gearMix` is false.
    bool rising;
};

}  // namespace

// At 2500 rpm the pitch is 0.6 + 1800 / 3300 = 1.145, so a previous pitch of 0.5 counts as rising
// and 2 as falling. An open throttle sings high even with the previous pitch at 2, and a running
// shift time keeps the sound low although throttle and pitch both say rising.
TEST(EngineSound, MixAndPitch) {
    const SoundCase cases[] = {
        {"gear 0 stays idle whatever the revs", 0, 3000, 1, 0, 0, false, false},
        {"opening the throttle sings high", 2, 2500, 1, 0, 2, true, true},
        {"revs rising without throttle sing high", 2, 2500, 0, 0, 0.5f, true, true},
        {"revs falling without throttle stay low", 2, 2500, 0, 0, 2, true, false},
        {"just after a gear change stays low", 2, 2500, 1, 1, 0, true, false},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r;
        r.bike->currentGear = c.gear;
        const float ratio = std::fabs(r.bike->bikeSetting.gears[c.gear]);
        r.bike->motorRPM = c.rpm;
        // In second gear, ratio 6, the wheel turns at 2500 / 6 = 416.7, so the wheel's
        // contribution is 2500 again and the 95/5 blend changes nothing. Reverse needs the
        // absolute ratio for the same result.
        r.rear().state.rpm = c.rpm / ratio;  // holds the engine speed where it is
        r.setSpeed(20);
        r.input().setAxis("Vertical", c.vertical);
        A::shiftTime(*r.bike) = c.shiftTime;
        A::PitchDelay(*r.bike) = c.pitchBefore;
        // Known starting values that no target equals, so a source the step moved can be told from
        // one it left alone.
        r.idle->volume = r.low->volume = r.high->volume = 0.3f;
        r.idle->pitch = r.low->pitch = r.high->pitch = 0.9f;
        r.step();
        // Computed from the engine speed after the step, so rounding in the blend cannot make the
        // two pitches differ.
        const float pitch = drive::enginePitch(r.bike->motorRPM, 700, 4000);
        EXPECT_FLOAT_EQ(A::Pitch(*r.bike), pitch);
        // Each step takes 0.1 off the shift time and stops at 0: 1 becomes 0.9, and 0 stays 0.
        EXPECT_FLOAT_EQ(A::shiftTime(*r.bike), std::max(0.0f, c.shiftTime - 0.1f));
        if (!c.gearMix) {
            // Each volume moves a tenth of the way to its idle target: idle 0.3 to 0.32, low 0.3
            // to 0.29, high 0.3 to 0.27. Pitches and PitchDelay are left as they were.
            EXPECT_FLOAT_EQ(r.idle->volume, 0.3f + (0.5f - 0.3f) * 0.1f);
            EXPECT_FLOAT_EQ(r.low->volume, 0.3f + (0.2f - 0.3f) * 0.1f);
            EXPECT_FLOAT_EQ(r.high->volume, 0.3f * 0.9f);
            EXPECT_EQ(r.high->pitch, 0.9f);
            EXPECT_EQ(r.low->pitch, 0.9f);
            EXPECT_EQ(A::PitchDelay(*r.bike), c.pitchBefore);
            continue;
        }
        // The idle sound fades as the pitch climbs: at 1.145 its target is 0.055, so one step
        // takes it from 0.3 to about 0.275. Low and high move faster, a fifth of the way per step,
        // for example 0.3 to 0.34 and 0.3 to 0.24.
        EXPECT_FLOAT_EQ(r.idle->volume, mathf::lerp(0.3f, 1.2f - pitch, 0.1f));
        EXPECT_FLOAT_EQ(r.low->volume, mathf::lerp(0.3f, c.rising ? 0 : 0.5f, 0.2f));
        EXPECT_FLOAT_EQ(r.high->volume, mathf::lerp(0.3f, c.rising ? 0.5f : 0, 0.2f));
        EXPECT_EQ(r.high->pitch, pitch);
        EXPECT_EQ(r.low->pitch, pitch);
        // The pitch of this step becomes the value the next step compares with to tell rising from
        // falling.
        EXPECT_EQ(A::PitchDelay(*r.bike), pitch);
    }
}

TEST(EngineSound, PitchOfExactlyOneKeepsTheIdleMix) {
    // Idle 0 and shift-up 1000 make 400 rpm a pitch of exactly 1.
    BikeRig r([](BikeRig& r) {
        r.bike->bikeSetting.idleRPM = 0;
        r.bike->bikeSetting.shiftUpRPM = 1000;
        // A ratio of 1 lets a wheel at 400 hold the engine at 400, and 0.6 + 400 / 1000 is then 1.
        r.bike->bikeSetting.gears = {-10, 1};
    });
    r.bike->currentGear = 1;
    r.bike->motorRPM = 400;
    r.rear().state.rpm = 400;
    r.setSpeed(20);
    r.high->pitch = 0.7f;
    r.high->volume = 0.3f;
    r.step();
    // These two are preconditions, so they stop the test: if rounding moved the pitch off 1, the
    // checks below would no longer test the boundary.
    ASSERT_EQ(r.bike->motorRPM, 400);
    ASSERT_EQ(A::Pitch(*r.bike), 1);
    // The gear mix would have set this pitch to 1. It stays at 0.7 and the volume falls by a
    // tenth, so the gear mix needs a pitch above 1, not equal to it.
    EXPECT_EQ(r.high->pitch, 0.7f);
    EXPECT_FLOAT_EQ(r.high->volume, 0.27f);
}

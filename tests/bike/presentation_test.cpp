// Per-frame presentation, the contact sound, the debug outline and the trace.
#include <gtest/gtest.h>

#include "bike/bike_trace.h"
#include "bike_rig.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

namespace {

// Angles run from 0 to 360, so a roll just below 0 reads as nearly 360.
float rollOf(const Transform& t) { return t.eulerAngles().z; }

}  // namespace

TEST(Presentation, HandlebarAndLeanFollowTheSteering) {
    struct Case { float speed; float lean; };
    // steer 1: handlebar towards -30, lean towards -30 x 1.5 x clamp(speed / 100).
    const Case cases[] = {{0, 0}, {50, -22.5f}, {100, -45}, {180, -45}};
    for (const Case& c : cases) {
        BikeRig r([](BikeRig& r) { r.bike->controlMode = ControlMode::touch; });
        r.bike->steerAmount = 1;
        r.setSpeed(c.speed);
        // Full lock takes 15 steps; the rest of the 200 let both smoothed angles settle on their
        // targets.
        r.step(200);
        EXPECT_NEAR(r.bike->steer2, -30, 1e-3f) << c.speed;
        EXPECT_NEAR(A::MotorRotation(*r.bike), c.lean, 1e-3f) << c.speed;
    }
}

TEST(Presentation, FirstFrameSmoothingSteps) {
    BikeRig r([](BikeRig& r) { r.bike->controlMode = ControlMode::touch; });
    r.bike->steerAmount = 1;
    r.setSpeed(100);
    r.step();  // steer 0.07 after the drive step
    // The drive step runs before the frame call, so the handlebar already heads for -2.1 and
    // covers a fifth of that, about -0.42.
    const float steer2 = mathf::angleLerp(0, -0.07f * 30, 0.02f * 10);
    EXPECT_FLOAT_EQ(r.bike->steer2, steer2);
    // The lean is taken from the new handlebar angle, not from last frame's: its target is about
    // -0.63, of which one frame covers a tenth.
    EXPECT_FLOAT_EQ(A::MotorRotation(*r.bike), mathf::angleLerp(0, steer2 * 1.5f, 0.02f * 5));
}

TEST(Presentation, HandlebarTurnsByTheFrontWheelsSteerAngle) {
    BikeRig r([](BikeRig& r) {
        r.bike->controlMode = ControlMode::touch;
        // A tilted rest pose, to show that the turn is added to it and made about the handlebar's
        // own tilted axis. With an upright pose the order of the two rotations would not matter.
        r.handlebar->transform().setLocalRotation(fromEuler(25, 0, 0));
    });
    r.bike->steerAmount = -1;
    // More than the 15 steps to full lock, so the steer angle has reached its end value.
    r.step(20);
    ASSERT_EQ(r.front().steerAngle, -30);
    const Quat expected = fromEuler(25, 0, 0) * fromEuler(0, -30, 0);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::fabs(glm::dot(r.handlebar->transform().localRotation(), expected)), 1, 1e-5f);
}

TEST(Presentation, WithoutHandlebarEverythingElseWorks) {
    BikeRig r;
    r.bike->bikeSetting.bikeSteer = nullptr;  // only required when the bike is made
    r.step(5);
    // One rotation move for each of the five steps: the roll is still held without the handlebar.
    EXPECT_EQ(r.body->rotationMoves, 5);
}

TEST(Presentation, RollIsHeldAtZeroOrExactlyUpsideDown) {
    struct Case { float roll; float held; };
    // The nearer of the two positions is held, with the change at 90 and 270: 89 goes to 0, 91 and
    // 269 to 180, and 271 back to 0.
    const Case cases[] = {{30, 0}, {89, 0}, {91, 180}, {180, 180}, {269, 180}, {271, 0}, {350, 0}};
    for (const Case& c : cases) {
        BikeRig r([&](BikeRig& r) { r.root->transform().setRotation(fromEuler(0, 40, c.roll)); });
        r.step();
        EXPECT_EQ(A::flipRotate(*r.bike), c.held) << c.roll;
        const float roll = rollOf(r.root->transform());
        // Measures the distance round the circle, so a roll of 359.99 counts as 0.01 away from 0.
        EXPECT_NEAR(std::min(std::fabs(roll - c.held), 360 - std::fabs(roll - c.held)), 0, 1e-2f) << c.roll;
        // Holding the roll must not disturb the heading.
        EXPECT_NEAR(r.root->transform().eulerAngles().y, 40, 1e-2f);
    }
}

TEST(Presentation, WheelieRisesWhileBoostingAndFallsAfter) {
    BikeRig r;
    r.bike->currentGear = 1;
    r.setSpeed(50);
    r.input().setKey(keys::LeftShift, true);
    // 50 steps make one second.
    r.step(50);  // boosting from the first step's rear run: 30 degrees a second at speed 50
    EXPECT_NEAR(A::Wheelie(*r.bike), 30, 0.05f);
    // Its lift shows on the body: a negative turn about x.
    const Vec3 e = r.mainBody->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 360 - A::Wheelie(*r.bike), 0.05f);
    // Another 1.2 s would add 36 degrees and end near 66 without the limit.
    r.step(60);
    // Clamped before each rise: at most one frame's rise over the top.
    EXPECT_GT(A::Wheelie(*r.bike), 40);
    EXPECT_LE(A::Wheelie(*r.bike), 40 + 30 * 0.02f + 1e-4f);
    r.input().setKey(keys::LeftShift, false);
    r.step();
    // The value may stand slightly over 40 here, but it is clamped before it falls. One frame at
    // 78 degrees a second then takes off 1.56, leaving 38.44.
    EXPECT_NEAR(A::Wheelie(*r.bike), 40 - 78 * 0.02f, 1e-3f);
    // 40 frames would take off 62.4, more than is left, so the fall has to stop at exactly 0.
    r.step(40);
    EXPECT_EQ(A::Wheelie(*r.bike), 0);
}

TEST(Presentation, FasterBoostLiftsSlower) {
    BikeRig r;
    r.bike->currentGear = 3;
    // Between the revs that shift down and those that shift up, so the first step finds no reason
    // to leave third.
    r.bike->motorRPM = 3000;
    r.setSpeed(100);
    r.input().setKey(keys::LeftShift, true);
    r.step(50);
    // Half of the 30 degrees that one second gives at speed 50.
    EXPECT_NEAR(A::Wheelie(*r.bike), 15, 0.05f);
}

TEST(Presentation, CrashShowsTheBodyStraightAndLeavesTheRoll) {
    BikeRig r([](BikeRig& r) { r.root->transform().setRotation(fromEuler(0, 0, 60)); });
    r.mainBody->transform().setLocalRotation(fromEuler(10, 0, 20));
    // Set directly, so there is a wheelie for the crash to remove at once instead of letting it
    // fall.
    A::Wheelie(*r.bike) = 12;
    r.bike->crash = true;
    r.step();
    EXPECT_EQ(A::Wheelie(*r.bike), 0);
    EXPECT_EQ(r.mainBody->transform().localRotation(), identityRotation());
    // No rotation is written during a crash, so the roll of 60 stays, where an upright bike would
    // be pulled to 0.
    EXPECT_EQ(r.body->rotationMoves, 0);
    EXPECT_NEAR(rollOf(r.root->transform()), 60, 1e-3f);
}

TEST(ContactSound, EveryNewContactPlaysIt) {
    BikeRig r;
    BikeTestAccess::onCollisionEnter(*r.bike, *r.street);
    BikeTestAccess::onCollisionEnter(*r.bike, *r.grass);
    // The grass has no entry among the surfaces but counts all the same: the sound depends neither
    // on the tag nor on the speed, which is 0 here.
    EXPECT_EQ(r.crashSound->playCount(), 2);
}

TEST(Outline, DrawnOnlyWhenSwitchedOnForTheBike) {
    for (bool show : {false, true}) {
        BikeRig r([&](BikeRig& r) {
            r.bike->bikeSetting.showNormalGizmos = show;
            r.root->transform().setPosition({1, 2, 3});
            r.root->transform().setRotation(fromEuler(0, 90, 0));
        });
        // On in both passes, so only the bike's own setting decides whether something is drawn.
        r.h->setGizmosEnabled(true);
        r.step();
        const auto& shapes = r.h->debugDraw().shapes;
        if (!show) {
            EXPECT_TRUE(shapes.empty());
            continue;
        }
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].kind, DebugShape::Box);
        // Centres are in the bike's own frame; its position and turn are carried by the shape's
        // matrix.
        EXPECT_EQ(shapes[0].center, (Vec3{0, 0.625f, 0}));
        EXPECT_EQ(shapes[0].size, (Vec3{0.5f, 1, 2.5f}));
        EXPECT_EQ(shapes[0].color, (Color{1, 0, 0, 0.5f}));
        EXPECT_EQ(shapes[1].kind, DebugShape::Sphere);
        EXPECT_EQ(shapes[1].center, (Vec3{0, -0.6f, 0}));
        EXPECT_EQ(shapes[1].radius, 0.2f);
        // In the bike's frame: its forward maps to world +x, its origin to (1, 2, 3).
        const glm::vec4 fwd = shapes[0].matrix * glm::vec4(0, 0, 1, 1);
        // The origin (1, 2, 3) plus one unit along world x gives (2, 2, 3).
        EXPECT_NEAR(fwd.x, 2, 1e-5f);
        EXPECT_NEAR(fwd.y, 2, 1e-5f);
        EXPECT_NEAR(fwd.z, 3, 1e-5f);
        EXPECT_EQ(r.h->debugDraw().matrix, Mat4(1.0f));  // left as it was found
    }
}

TEST(Trace, HoldsTheDriveStateAndBothWheels) {
    BikeRig r;
    r.bike->currentGear = 1;
    // Three different numbers, so swapped axes would show in the trace.
    r.root->transform().setPosition({1, 2, 3});
    r.input().setAxis("Vertical", 1);
    r.step();
    const nlohmann::json j = bikeTrace(*r.bike);
    for (const char* key : {"speed", "grounded", "crash", "steer", "brake", "shift", "Backward", "curTorque",
                            "powerShift", "currentGear", "NeutralGear", "motorRPM", "accel", "slip", "wantedRPM",
                            "shiftTime", "shifting", "shifmotor", "Wheelie", "MotorRotation", "steer2", "Pitch", "temp"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["accel"], 1.0f);
    EXPECT_EQ(j["currentGear"], 1);
    EXPECT_EQ(j["slip"].get<float>(), A::slip(*r.bike));
    EXPECT_EQ(j["position"], nlohmann::json::array({1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(j["wheels"].size(), 2u);
    EXPECT_EQ(j["wheels"][1]["motorTorque"].get<float>(), r.rear().motorTorque);
    EXPECT_EQ(j["wheels"][0]["brakeTorque"].get<float>(), 0.0f);
    EXPECT_EQ(j["wheels"][0]["steerAngle"].get<float>(), 0.0f);
    EXPECT_EQ(j["wheels"][1]["rpm"].get<float>(), 0.0f);
    // Guards the torque comparison above, which would also pass if both sides were 0.
    EXPECT_GT(r.rear().motorTorque, 0);
}

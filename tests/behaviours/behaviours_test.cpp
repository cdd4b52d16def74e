/*
 * Steps small scenes frame by frame and checks components that orbit, drive, switch a control,
 * remove their object after a time, and roll and steer a wheel; the last tests cover scene
 * loading, default values and an empty reference. A test creates objects, fills the component's
 * public fields, runs frames and reads transforms or fields back. The fields are filled before the
 * first frame, because Rotate and RollWheel report bad ones there as a SceneError. The fixture
 * registers the component types and owns one engine, while several tests that loop over cases
 * build a fresh engine for each, so that no object or elapsed time carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "behaviours/Check.h"
#include "behaviours/RollWheel.h"
#include "behaviours/Rotate.h"
#include "behaviours/carScript.h"
#include "behaviours/controlHub.h"
#include "behaviours/destroyAfter.h"
#include "behaviours/register.h"
#include "support/headless_engine.h"

using namespace bc;

namespace {

class BehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBehaviourComponents();
        // The scripted car's wheels, registered bare unless the physics already did.
        auto& r = ComponentRegistry::instance();
        // The registry is shared by the whole process and outlives the fixture, so from the second
        // test on the type is already there; the lookup keeps it from being added twice.
        if (!r.find("WheelCollider")) r.add<WheelCollider>("WheelCollider");
    }
    test::HeadlessEngine e;
};

// ---- Rotate ----

TEST_F(BehaviourTest, RotateOrbitsThePlayerByOneDegreeAFrameAtEveryFrameRate) {
    // The step is a degree a frame whatever dt is, so all three frame times must end at the same
    // place.
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        test::HeadlessEngine h;
        GameObject& player = h->createObject("Player");
        player.transform().setPosition({5, 0, 5});
        GameObject& moon = h->createObject("Moon");
        moon.transform().setPosition({15, 2, 5});
        moon.addComponent<Rotate>().player = &player;
        h.run(1, dt);  // the first frame call runs in the first frame too
        h.run(89, dt);
        // 90 frames, 90 degrees about the up axis through the player: +x turns to -z.
        const Vec3 p = moon.transform().position();
        // The offset from the player starts as (10, 2, 0) and ends as (0, 2, -10); added to the
        // player's (5, 0, 5) that makes (5, 2, -5).
        EXPECT_NEAR(p.x, 5.0f, 1e-3f) << dt;
        EXPECT_NEAR(p.y, 2.0f, 1e-4f) << dt;
        EXPECT_NEAR(p.z, -5.0f, 1e-3f) << dt;
        // A quarter turn takes forward from +z to +x, so an orbit that moved only the position
        // would still give 0 for x.
        const Vec3 f = moon.transform().forward();
        EXPECT_NEAR(f.x, 1.0f, 1e-3f) << "the orientation turns with it";
    }
}

TEST_F(BehaviourTest, RotateFollowsAMovingCentre) {
    GameObject& player = e->createObject("Player");
    GameObject& moon = e->createObject("Moon");
    moon.transform().setPosition({10, 0, 0});
    moon.addComponent<Rotate>().player = &player;
    e.run(1);
    player.transform().setPosition({100, 0, 0});
    // Taken after the player's jump but before the next frame, so it is the offset from the new
    // centre, about (-90, 0, 0). A component that kept the old centre would turn about the origin
    // and miss the wanted place.
    const Vec3 before = moon.transform().position() - Vec3(100, 0, 0);
    e.run(1);
    // Turned by one degree about the up axis through (100, 0, 0).
    const Vec3 after = moon.transform().position() - Vec3(100, 0, 0);
    const Vec3 want = angleAxis(1.0f, kUp) * before;
    EXPECT_NEAR(glm::length(after - want), 0.0f, 1e-3f);
}

// ---- carScript ----

TEST_F(BehaviourTest, TheCarDrivesFromTheFirstSpacePressOnWithItsTorqueAsSet) {
    // The negative and zero powers show that the torque is passed on with no clamping and no test
    // of its sign.
    for (int power : {1500, -300, 0}) {
        test::HeadlessEngine h;
        GameObject& car = h->createObject("Car");
        auto& rr = h->createObject("RR").addComponent<WheelCollider>();
        auto& rl = h->createObject("RL").addComponent<WheelCollider>();
        auto& script = car.addComponent<carScript>();
        script.wheelRR = &rr;
        script.wheelRL = &rl;
        script.enginePower = power;
        // 7 is a marker that equals none of the powers, so any write by the script shows, even a
        // write of 0. It is put back before later frames to prove that the script writes the
        // torque again.
        rr.motorTorque = rl.motorTorque = 7;
        h.run(5);
        EXPECT_EQ(rr.motorTorque, 7.0f) << "idle before Space";
        h.input->pressKey(keys::Space);
        h.run(1);
        EXPECT_EQ(rr.motorTorque, static_cast<float>(power));
        EXPECT_EQ(rl.motorTorque, static_cast<float>(power));
        rr.motorTorque = rl.motorTorque = 7;
        h.run(1);
        EXPECT_EQ(rr.motorTorque, static_cast<float>(power)) << "again every frame";
        EXPECT_EQ(rl.motorTorque, static_cast<float>(power));
        rr.motorTorque = rl.motorTorque = 7;  // so a press that stopped the car would show
        h.input->pressKey(keys::Space);
        h.run(1);
        EXPECT_EQ(rr.motorTorque, static_cast<float>(power)) << "later presses change nothing";
        EXPECT_EQ(rl.motorTorque, static_cast<float>(power));
    }
}

TEST_F(BehaviourTest, OtherKeysDoNotStartTheCar) {
    auto& rr = e->createObject("RR").addComponent<WheelCollider>();
    auto& script = e->createObject("Car").addComponent<carScript>();
    script.wheelRR = &rr;
    script.wheelRL = &e->createObject("RL").addComponent<WheelCollider>();
    script.enginePower = 100;
    for (int key : {keys::O, keys::LeftShift, keys::PageUp}) {
        e.input->pressKey(key);
        e.run(1);
    }
    e.input->setKey(keys::Space, true);  // held, but it did not go down in a frame
    // Ends the press but leaves the key held, so the frame below sees Space held without its going
    // down.
    e.input->endFrame();
    e.run(1);
    // 0 is the torque the wheel was made with; a car that had started would show 100.
    EXPECT_EQ(rr.motorTorque, 0.0f);
}

// ---- Check ----

TEST_F(BehaviourTest, CheckSwitchesForwardAndTheButton) {
    auto& rig = e->createObject("Rig").addComponent<ControlRig>();
    GameObject& btn = e->createObject("ForwardButton");
    auto& check = e->createObject("Check").addComponent<Check>();
    check.inputRig = &rig;
    check.btn = &btn;
    struct Step {
        void (Check::*op)();
        bool forward, shown;
    };
    // The first two changes are each made twice, to show that a repeat alters nothing, and the
    // last row switches back again. The button is shown exactly when Forward is off.
    const Step steps[] = {
        {&Check::EnableControl, true, false},
        {&Check::EnableControl, true, false},
        {&Check::DisableControl, false, true},
        {&Check::DisableControl, false, true},
        {&Check::EnableControl, true, false},
    };
    for (const Step& s : steps) {
        (check.*s.op)();
        EXPECT_EQ(rig.switchOn("Forward"), s.forward);
        EXPECT_EQ(btn.activeSelf(), s.shown);
    }
    EXPECT_EQ(rig.switches.size(), 1u) << "only the switch named Forward";
}

// ---- destroyAfter ----

TEST_F(BehaviourTest, DestroyAfterCountsGameTimeAndTakesTheWholeObject) {
    struct Case {
        float destroyTime;
        float scale;
        int framesAlive;  // frames of 0.25 s after which the object still lives
    };
    // At scale 0.5 a frame of 0.25 s adds 0.125 s of game time, so 1.0 is reached in the eighth
    // frame and seven are survived. These steps are exact in binary floating point, so reaching
    // the limit exactly does not depend on rounding.
    const Case cases[] = {
        {0.0f, 0.0f, 0},   // gone in its first frame call, with no time passing
        {-2.0f, 1.0f, 0},
        {1.0f, 1.0f, 3},   // the fourth frame reaches 1.0 exactly: gone in that frame
        {1.0f, 0.5f, 7},
        {5.0f, 1.0f, 19},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("destroyTime " + std::to_string(k.destroyTime) + " at scale " + std::to_string(k.scale));
        test::HeadlessEngine h;
        h->setTimeScale(k.scale);
        GameObject& o = h->createObject("Spark");
        GameObject& child = h->createObject("Glow", &o);
        o.addComponent<destroyAfter>().destroyTime = k.destroyTime;
        // The ids are kept because o and child must not be touched once the engine has removed the
        // objects; looking up an id stays valid and gives null.
        const ObjectId id = o.id(), childId = child.id();
        for (int f = 0; f < k.framesAlive; ++f) {
            h.run(1, 0.25f);
            ASSERT_NE(h->find(id), nullptr) << "frame " << f + 1;
        }
        h.run(1, 0.25f);
        EXPECT_EQ(h->find(id), nullptr);
        EXPECT_EQ(h->find(childId), nullptr) << "the whole object";
    }
}

TEST_F(BehaviourTest, DestroyAfterStandsStillWhileGameTimeIsFrozen) {
    e->setTimeScale(0);
    GameObject& o = e->createObject("Spark");
    auto& d = o.addComponent<destroyAfter>();
    d.destroyTime = 0.5f;
    const ObjectId id = o.id();
    // Twenty times destroyTime passes in frames, and none of it may count.
    e.runFor(10.0f);
    EXPECT_NE(e->find(id), nullptr);
    EXPECT_EQ(d.elapsed(), 0.0f);
    e->setTimeScale(1);
    e.runFor(0.5f);
    // One more frame carries the count past 0.5 even if rounding leaves the sum of the frame times
    // just short of it.
    e.run(1);
    EXPECT_EQ(e->find(id), nullptr);
}

// ---- RollWheel ----

// A car turned off the world's axes, with one wheel on its left side and one ahead of it.
struct WheeledCar {
    // The default maxSteer of 0 gives a wheel that only rolls; the roll tests and the rear wheel
    // rely on that.
    explicit WheeledCar(test::HeadlessEngine& e, float maxSteer = 0) : car(e->createObject("Car")) {
        car.transform().setPositionAndRotation({10, 0, -4}, angleAxis(30, kUp));
        GameObject& w = e->createObject("Wheel");
        w.transform().setParent(&car, false);
        w.transform().setLocalPosition({-0.85f, 0.4f, 1.4f});
        wheel = &w.addComponent<RollWheel>();
        wheel->radius = 0.4f;
        wheel->maxSteer = maxSteer;
        wheel->wheelBase = 2.8f;
    }
    // Drives `along` metres along the car's forward axis and `aside` along its right, turning by
    // `turn` degrees, and lets a frame pass.
    void drive(test::HeadlessEngine& e, float along, float aside = 0, float turn = 0) {
        Transform& t = car.transform();
        // The arguments are worked out before the call, so the car moves along the axes it had
        // before this turn. Multiplying the turn from the left makes it a turn about the world's
        // up axis. No speed is handed to the wheel, which has only the car's movement to go by.
        t.setPositionAndRotation(t.position() + t.forward() * along + t.right() * aside, angleAxis(turn, kUp) * t.rotation());
        e.run(1);
    }
    // The engine owns both the car and the wheel, so a WheeledCar must not be used after its
    // engine has gone.
    GameObject& car;
    RollWheel* wheel;
};

// The signed difference a - b of two angles in degrees, in [-180, 180].
float angleBetween(float a, float b) { return std::remainder(a - b, 360.0f); }

TEST_F(BehaviourTest, RollWheelTurnsAboutItsAxleByTheDistanceAlongTheCarOverItsRadius) {
    WheeledCar c(e);
    e.run(1);
    EXPECT_EQ(c.wheel->rollAngle(), 0.0f) << "a car that has not moved";
    constexpr float kDeg = 180 / std::numbers::pi_v<float>;
    // Distance over radius gives radians: 0.3 / 0.4 is 0.75, about 42.97 degrees. The last row
    // drives one circumference plus 0.1 m, and only the 0.1 m shows, as 0.25 radians or about
    // 14.32 degrees.
    struct Step {
        const char* what;
        float along, aside;
        float turnsBy;  // degrees: distance / radius
    } steps[] = {
        {"forwards", 0.3f, 0, 0.3f / 0.4f * kDeg},
        {"standing", 0, 0, 0},
        {"forwards again", 0.5f, 0, 0.5f / 0.4f * kDeg},
        {"backwards", -1.2f, 0, -1.2f / 0.4f * kDeg},
        {"sliding sideways", 0, 2.0f, 0},
        {"a whole turn and a bit", 2 * std::numbers::pi_v<float> * 0.4f + 0.1f, 0, 0.1f / 0.4f * kDeg},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const float before = c.wheel->rollAngle();
        c.drive(e, s.along, s.aside);
        // The roll angle wraps at 360, so a plain difference would fail: from 358 to 3 it is -355,
        // while angleBetween gives 5. A row's turnsBy must therefore stay within 180 degrees
        // either way; the backwards row comes close with about -171.9.
        EXPECT_NEAR(angleBetween(c.wheel->rollAngle(), before), s.turnsBy, 0.01f);
        // The backwards step tests the wrap: 0.75 and 1.25 radians forwards, then 3 back, leave -1
        // radian, about -57.3 degrees, which must read as about 302.7.
        EXPECT_GE(c.wheel->rollAngle(), 0.0f);
        EXPECT_LT(c.wheel->rollAngle(), 360.0f);

        // About its own axle: the axle stays the car's side axis, and the wheel's top goes the
        // way the car went (forwards, +z, for a positive angle).
        const Quat q = c.wheel->gameObject().transform().localRotation();
        const Vec3 axle = q * kRight;
        EXPECT_NEAR(axle.x, 1, 1e-5f);
        const float a = c.wheel->rollAngle() / kDeg;
        const Vec3 top = q * kUp;
        EXPECT_NEAR(top.y, std::cos(a), 1e-4f);
        EXPECT_NEAR(top.z, std::sin(a), 1e-4f);
    }
}

TEST_F(BehaviourTest, RollWheelSteersWithTheCarsTurningForwardsAndBackwardsUpToItsLimit) {
    WheeledCar front(e, 25);
    e.run(1);
    // A car of 2.8 m between its axles turns by tan(steer) * distance / 2.8 radians.
    const auto turnFor = [](float steer, float along) {
        constexpr float kDeg = 180 / std::numbers::pi_v<float>;
        // For a steer of 10 degrees over 0.3 m: 0.1763 * 0.3 / 2.8 is 0.0189 radians, so the car
        // turns by about 1.08 degrees a frame.
        return std::tan(steer / kDeg) * along / 2.8f * kDeg;
    };
    // The rows run in order on one car, and the standing row depends on the 25 left by the row
    // before it. Reversing flips the sign of both distance and turn, so the steer stays 10.
    // Turning 20 degrees over 0.2 m would take a steer of about 78 degrees, so the wheel stops at
    // its limit of 25.
    struct Case {
        const char* what;
        float along, turn;  // per frame
        float steer;        // where the wheel settles
    } cases[] = {
        {"a right-hand bend", 0.3f, turnFor(10, 0.3f), 10},
        {"the same bend backwards", -0.3f, -turnFor(10, 0.3f), 10},
        {"a left-hand bend", 0.3f, turnFor(-15, 0.3f), -15},
        {"straight on", 0.4f, 0, 0},
        {"a turn too tight for the wheel", 0.2f, 20, 25},
        {"standing after it, the wheel keeps its steer", 0, 0, 25},
        {"turning on the spot the other way", 0, -5, -25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Sixty equal frames let the steer settle; the checks are on where it ends, not on how
        // fast it gets there.
        for (int i = 0; i < 60; ++i) front.drive(e, k.along, 0, k.turn);
        EXPECT_NEAR(front.wheel->steerAngle(), k.steer, 0.05f);
        // The axle turns with the steer, on the ground's plane.
        const Vec3 axle = front.wheel->gameObject().transform().localRotation() * kRight;
        EXPECT_NEAR(axle.y, 0, 1e-5f);
        // A steer of s about the up axis takes +x to (cos s, 0, -sin s), so this recovers s with
        // its sign. Rolling does not disturb it, since the wheel rolls about this same axle.
        EXPECT_NEAR(std::atan2(-axle.z, axle.x) * 180 / std::numbers::pi_v<float>, k.steer, 0.05f);
    }
}

TEST_F(BehaviourTest, RollWheelWithoutSteerKeepsStraightInABend) {
    WheeledCar rear(e);
    e.run(1);
    // Turning 2 degrees over 0.3 m would take a steer of about 18 degrees, so a wheel that wrongly
    // steered would show it clearly.
    for (int i = 0; i < 30; ++i) rear.drive(e, 0.3f, 0, 2);
    EXPECT_EQ(rear.wheel->steerAngle(), 0.0f);
    EXPECT_NEAR((rear.wheel->gameObject().transform().localRotation() * kRight).x, 1, 1e-5f);
}

TEST_F(BehaviourTest, RollWheelKeepsTheWheelsOwnRotationFromTheScene) {
    WheeledCar c(e);
    GameObject& w = c.wheel->gameObject();
    w.transform().setLocalRotation(angleAxis(180, kUp));  // a wheel mounted the other way round
    e.run(1);
    c.drive(e, 0.4f);
    // 0.4 m on a radius of 0.4 m is one radian, about 57.3 degrees. The roll stands on the right
    // of the product, so it applies in the wheel's own frame and the mounting comes after it.
    const Quat expected = angleAxis(180, kUp) * angleAxis(0.4f / 0.4f * 180 / std::numbers::pi_v<float>, kRight);
    const Quat q = w.transform().localRotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped and 1 means equal.
    EXPECT_NEAR(std::fabs(glm::dot(q, expected)), 1, 1e-5f);
}

TEST_F(BehaviourTest, RollWheelNamesTheFieldThatIsWrong) {
    // Each row spoils one thing and leaves the rest valid, so the message can only come from that
    // one.
    struct Case {
        const char* what;
        float radius, maxSteer, wheelBase;
        bool parented;
        const char* message;
    } cases[] = {
        {"no radius", 0, 0, 2.8f, true, "field 'radius' must be above 0"},
        {"a steer past a right angle", 0.4f, 90, 2.8f, true, "field 'maxSteer' must be from 0 to below 90 degrees"},
        {"a steer with no wheel base", 0.4f, 25, 0, true, "field 'wheelBase' must be above 0"},
        {"no car", 0.4f, 0, 2.8f, false, "the wheel needs its car as its parent object"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::HeadlessEngine h;
        GameObject& car = h->createObject("Car");
        GameObject& w = h->createObject("Wheel2");
        if (k.parented) w.transform().setParent(&car, false);
        auto& roll = w.addComponent<RollWheel>();
        roll.radius = k.radius;
        roll.maxSteer = k.maxSteer;
        roll.wheelBase = k.wheelBase;
        try {
            // The values are checked when the wheel first runs, not when they are set, so the
            // error has to come from this frame.
            h.run(1);
            ADD_FAILURE() << "expected an error";
        } catch (const SceneError& err) {
            EXPECT_NE(std::string(err.what()).find(std::string("object 'Wheel2': component 'RollWheel': ") + k.message),
                      std::string::npos)
                << err.what();
        }
    }
}

// ---- registration ----

TEST_F(BehaviourTest, ScenesSetEveryFieldAndCallTheOperationsByName) {
    e.loadSceneText(R"({"name": "S", "objects": [
        {"name": "Player"},
        {"name": "Rig", "components": [{"type": "ControlRig"}]},
        {"name": "Btn"},
        {"name": "Moon", "components": [{"type": "Rotate", "player": {"ref": "Player"}}]},
        {"name": "Timer", "components": [{"type": "destroyAfter", "destroyTime": 2.5}]},
        {"name": "Check", "components": [{"type": "Check", "inputRig": {"ref": "Rig"}, "bikeControl": null,
                                          "btn": {"ref": "Btn"}}]},
        {"name": "RR", "components": [{"type": "WheelCollider"}]},
        {"name": "RL", "components": [{"type": "WheelCollider"}]},
        {"name": "Car", "components": [{"type": "carScript", "wheelRR": {"ref": "RR"}, "wheelRL": {"ref": "RL"},
                                        "enginePower": 900}]},
        {"name": "Axle", "children": [{"name": "Wheel", "components": [{"type": "RollWheel", "radius": 0.36,
                                                                          "maxSteer": 25, "wheelBase": 2.8}]}]},
        {"name": "Hub", "components": [{"type": "controlHub", "Vertical": 0.5, "Horizontal": -0.5,
            "VerticalMassShift": 0.25, "HorizontalMassShift": -0.25, "ESPMode": true, "rearBrakeOn": true,
            "restartBike": true, "fullRestartBike": true, "reverse": true}]}
    ]})");
    EXPECT_EQ(e->findByName("Moon")->getComponent<Rotate>()->player, e->findByName("Player"));
    EXPECT_EQ(e->findByName("Timer")->getComponent<destroyAfter>()->destroyTime, 2.5f);
    EXPECT_EQ(e->findByName("Car")->getComponent<carScript>()->enginePower, 900);
    const RollWheel& wheel = *e->findByName("Wheel")->getComponent<RollWheel>();
    EXPECT_EQ(wheel.radius, 0.36f);
    EXPECT_EQ(wheel.maxSteer, 25.0f);
    EXPECT_EQ(wheel.wheelBase, 2.8f);
    const controlHub& hub = *e->findByName("Hub")->getComponent<controlHub>();
    EXPECT_EQ(hub.Vertical, 0.5f);
    EXPECT_EQ(hub.HorizontalMassShift, -0.25f);
    // These all start as false, so a flag that the scene failed to set would show here.
    EXPECT_TRUE(hub.ESPMode && hub.rearBrakeOn && hub.restartBike && hub.fullRestartBike && hub.reverse);

    auto& check = *e->findByName("Check")->getComponent<Check>();
    // The operations are reached by name through the registry entry, as scene data would reach
    // them, so a missing registration fails here even if Check itself works.
    const ComponentType* t = ComponentRegistry::instance().find("Check");
    ASSERT_NE(t, nullptr);
    callOperation(check, *t, "EnableControl", {});
    EXPECT_TRUE(e->findByName("Rig")->getComponent<ControlRig>()->switchOn("Forward"));
    callOperation(check, *t, "DisableControl", {});
    // EnableControl hid the button, so finding it active again shows that DisableControl ran too.
    EXPECT_TRUE(e->findByName("Btn")->activeSelf());
}

TEST_F(BehaviourTest, ControlHubStartsAtZeroAndFalse) {
    // Built outside any object or scene, so the values read are the type's own defaults.
    const controlHub hub;
    EXPECT_EQ(hub.Vertical + hub.Horizontal + hub.VerticalMassShift + hub.HorizontalMassShift, 0.0f);
    EXPECT_FALSE(hub.ESPMode || hub.rearBrakeOn || hub.restartBike || hub.fullRestartBike || hub.reverse);
}

TEST_F(BehaviourTest, AnEmptyReferenceIsAnErrorNamingTheField) {
    auto& rotate = e->createObject("Moon").addComponent<Rotate>();
    (void)rotate;
    try {
        // player is filled after addComponent returns, so an empty one can only be reported once a
        // frame runs.
        e.run(1);
        FAIL() << "expected an error";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("object 'Moon': component 'Rotate': field 'player' must name an object"),
                  std::string::npos)
            << err.what();
    }
}

}  // namespace

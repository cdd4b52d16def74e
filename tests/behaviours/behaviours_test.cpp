#include <gtest/gtest.h>

#include <cmath>

#include "behaviours/Check.h"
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
        if (!r.find("WheelCollider")) r.add<WheelCollider>("WheelCollider");
    }
    test::HeadlessEngine e;
};

// ---- Rotate ----

TEST_F(BehaviourTest, RotateOrbitsThePlayerByOneDegreeAFrameAtEveryFrameRate) {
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
        EXPECT_NEAR(p.x, 5.0f, 1e-3f) << dt;
        EXPECT_NEAR(p.y, 2.0f, 1e-4f) << dt;
        EXPECT_NEAR(p.z, -5.0f, 1e-3f) << dt;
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
    const Vec3 before = moon.transform().position() - Vec3(100, 0, 0);
    e.run(1);
    // Turned by one degree about the up axis through (100, 0, 0).
    const Vec3 after = moon.transform().position() - Vec3(100, 0, 0);
    const Vec3 want = angleAxis(1.0f, kUp) * before;
    EXPECT_NEAR(glm::length(after - want), 0.0f, 1e-3f);
}

// ---- carScript ----

TEST_F(BehaviourTest, TheCarDrivesFromTheFirstSpacePressOnWithItsTorqueAsSet) {
    for (int power : {1500, -300, 0}) {
        test::HeadlessEngine h;
        GameObject& car = h->createObject("Car");
        auto& rr = h->createObject("RR").addComponent<WheelCollider>();
        auto& rl = h->createObject("RL").addComponent<WheelCollider>();
        auto& script = car.addComponent<carScript>();
        script.wheelRR = &rr;
        script.wheelRL = &rl;
        script.enginePower = power;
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
    e.input->endFrame();
    e.run(1);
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
    e.runFor(10.0f);
    EXPECT_NE(e->find(id), nullptr);
    EXPECT_EQ(d.elapsed(), 0.0f);
    e->setTimeScale(1);
    e.runFor(0.5f);
    e.run(1);
    EXPECT_EQ(e->find(id), nullptr);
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
        {"name": "Hub", "components": [{"type": "controlHub", "Vertical": 0.5, "Horizontal": -0.5,
            "VerticalMassShift": 0.25, "HorizontalMassShift": -0.25, "ESPMode": true, "rearBrakeOn": true,
            "restartBike": true, "fullRestartBike": true, "reverse": true}]}
    ]})");
    EXPECT_EQ(e->findByName("Moon")->getComponent<Rotate>()->player, e->findByName("Player"));
    EXPECT_EQ(e->findByName("Timer")->getComponent<destroyAfter>()->destroyTime, 2.5f);
    EXPECT_EQ(e->findByName("Car")->getComponent<carScript>()->enginePower, 900);
    const controlHub& hub = *e->findByName("Hub")->getComponent<controlHub>();
    EXPECT_EQ(hub.Vertical, 0.5f);
    EXPECT_EQ(hub.HorizontalMassShift, -0.25f);
    EXPECT_TRUE(hub.ESPMode && hub.rearBrakeOn && hub.restartBike && hub.fullRestartBike && hub.reverse);

    auto& check = *e->findByName("Check")->getComponent<Check>();
    const ComponentType* t = ComponentRegistry::instance().find("Check");
    ASSERT_NE(t, nullptr);
    callOperation(check, *t, "EnableControl", {});
    EXPECT_TRUE(e->findByName("Rig")->getComponent<ControlRig>()->switchOn("Forward"));
    callOperation(check, *t, "DisableControl", {});
    EXPECT_TRUE(e->findByName("Btn")->activeSelf());
}

TEST_F(BehaviourTest, ControlHubStartsAtZeroAndFalse) {
    const controlHub hub;
    EXPECT_EQ(hub.Vertical + hub.Horizontal + hub.VerticalMassShift + hub.HorizontalMassShift, 0.0f);
    EXPECT_FALSE(hub.ESPMode || hub.rearBrakeOn || hub.restartBike || hub.fullRestartBike || hub.reverse);
}

TEST_F(BehaviourTest, AnEmptyReferenceIsAnErrorNamingTheField) {
    auto& rotate = e->createObject("Moon").addComponent<Rotate>();
    (void)rotate;
    try {
        e.run(1);
        FAIL() << "expected an error";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("object 'Moon': component 'Rotate': field 'player' must name an object"),
                  std::string::npos)
            << err.what();
    }
}

}  // namespace

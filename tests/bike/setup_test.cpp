// Creation-time set-up, the start-up wait and the scene's description of the bike.
#include <gtest/gtest.h>

#include "bike/BikeControl.h"
#include "bike_rig.h"
#include "platform/reflect.h"

using namespace bc;
using test::BikeRig;
using A = BikeTestAccess;

// The lambda handed to BikeRig edits the bike before its set-up runs, which is why switching
// automaticGear off here can still decide the starting state. Both boxes start at gear index 0,
// and the neutral flag alone tells them apart.
TEST(BikeSetup, GearboxStartsInGearZeroOrNeutral) {
    BikeRig automatic;
    EXPECT_FALSE(automatic.bike->NeutralGear);
    EXPECT_EQ(automatic.bike->currentGear, 0);
    BikeRig manual([](BikeRig& r) { r.bike->bikeSetting.automaticGear = false; });
    EXPECT_TRUE(manual.bike->NeutralGear);
    EXPECT_EQ(manual.bike->currentGear, 0);
}

TEST(BikeSetup, WheelCollidersSitOnTheCentrePlaneUnderTheBike) {
    // The root is moved and turned before set-up so that local and world coordinates differ. With
    // the root at the origin, a collider placed in the wrong space would still pass.
    BikeRig r([](BikeRig& r) {
        r.root->transform().setPosition({3, 1, -2});
        r.root->transform().setRotation(fromEuler(0, 30, 0));
    });
    const GameObject* models[] = {r.wheelFront, r.wheelBack};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const WheelComponent& w = r.wheels()[i];
        GameObject& holder = w.collider->gameObject();
        EXPECT_EQ(holder.name(), models[i]->name() + "WheelCollider");
        EXPECT_EQ(holder.transform().parent(), r.root);
        // The model's position in the bike's space gives the expected height and fore-aft place.
        // Sideways the collider must be at 0 whatever the model's own x is, so that the bike
        // balances on one plane.
        const Vec3 modelLocal = r.root->transform().inverseTransformPoint(models[i]->transform().position());
        const Vec3 local = holder.transform().localPosition();
        EXPECT_FLOAT_EQ(local.x, 0);
        EXPECT_NEAR(local.y, modelLocal.y, 1e-5f);
        EXPECT_NEAR(local.z, modelLocal.z, 1e-5f);
        EXPECT_NEAR(w.pos_y, modelLocal.y, 1e-5f);
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1 instead of the four components.
        EXPECT_NEAR(std::fabs(glm::dot(holder.transform().rotation(), r.root->transform().rotation())), 1, 1e-5f);
        EXPECT_EQ(w.wheel, models[i]);
        EXPECT_EQ(w.axle, i == 0 ? r.axleFront : r.axleBack);
        EXPECT_EQ(w.startPos, w.axle->transform().localPosition());
        EXPECT_EQ(w.rotation, 0);
    }
    // The rear wheel drives and the front one steers; swapping the two entries of the wheel list
    // would break both pairs of checks.
    EXPECT_FALSE(r.wheels()[0].drive);
    EXPECT_TRUE(r.wheels()[1].drive);
    EXPECT_EQ(r.wheels()[0].maxSteer, 30);
    EXPECT_EQ(r.wheels()[1].maxSteer, 0);
}

TEST(BikeSetup, WheelCollidersTakeTheBikesSettingsAndKeepTheirOwnDefaults) {
    BikeRig r([](BikeRig& r) {
        auto& s = r.bike->bikeSetting;
        s.springs = 30000;
        s.dampers = 3500;
        s.stiffness = 1.2f;
        // The order is radius, weight, suspension distance, as the checks on radius, mass and
        // suspensionDistance below show. The three numbers differ, so a mix-up between them is
        // caught.
        r.bike->bikeWheels.setting = {0.32f, 900, 0.25f};
    });
    // An untouched collider supplies the expected values for the fields that set-up must leave
    // alone, so these checks follow the engine's defaults if those change.
    const WheelCollider defaults;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const WheelCollider& c = r.wheel(i);
        EXPECT_EQ(c.suspensionDistance, 0.25f);
        EXPECT_EQ(c.suspensionSpring.spring, 30000);
        EXPECT_EQ(c.suspensionSpring.damper, 3500);
        EXPECT_EQ(c.suspensionSpring.targetPosition, defaults.suspensionSpring.targetPosition);
        EXPECT_EQ(c.radius, 0.32f);
        EXPECT_EQ(c.mass, 900);
        // The slip points and asymptote values are fixed numbers, independent of the bikeSetting
        // values edited above, while the peak value of both curves stays at the collider's
        // default.
        EXPECT_EQ(c.forwardFriction.asymptoteValue, 0.5f);
        EXPECT_EQ(c.forwardFriction.extremumSlip, 0.4f);
        EXPECT_EQ(c.forwardFriction.asymptoteSlip, 0.8f);
        EXPECT_EQ(c.forwardFriction.extremumValue, defaults.forwardFriction.extremumValue);
        EXPECT_EQ(c.sidewaysFriction.asymptoteValue, 0.75f);
        EXPECT_EQ(c.sidewaysFriction.extremumSlip, 0.2f);
        EXPECT_EQ(c.sidewaysFriction.asymptoteSlip, 0.5f);
        EXPECT_EQ(c.sidewaysFriction.extremumValue, defaults.sidewaysFriction.extremumValue);
        if (i == 0) {  // the rear's stiffness is rewritten by every drive step
            EXPECT_EQ(c.forwardFriction.stiffness, 1.2f);
            EXPECT_EQ(c.sidewaysFriction.stiffness, 1.2f);
        }
    }
}

TEST(BikeSetup, RemembersTheHandlebarAndStartsWithEmptyEffectSlots) {
    // The bar gets a 20 degree tilt before set-up, so a remembered rotation that was merely left
    // at identity would fail.
    BikeRig r([](BikeRig& r) { r.handlebar->transform().setLocalRotation(fromEuler(20, 0, 0)); });
    EXPECT_NEAR(std::fabs(glm::dot(A::SteerRotation(*r.bike), fromEuler(20, 0, 0))), 1, 1e-6f);
    for (GameObject* slot : A::Particle(*r.bike)) EXPECT_EQ(slot, nullptr);
}

TEST(BikeSetup, ReversingIsPossibleOnlyFiveSecondsAfterTheFirstFrame) {
    BikeRig r;
    // The key is held from the very first frame, so the unfinished wait is the thing that keeps
    // the bike from reversing, not a lack of input.
    r.input().setKey(keys::O, true);
    // The wait starts in the first frame (at 0.02 s) and ends at the end of the frame at 5.02 s;
    // the physics step of the frame after it engages reversing.
    for (int frame = 1; frame <= 252; ++frame) {
        r.step();
        // The comparison works in both directions: the flag must be false after steps 1 to 251 and
        // true after step 252, so a wait that ends early fails just like one that ends late.
        ASSERT_EQ(A::temp(*r.bike), frame == 252) << frame;
        ASSERT_FALSE(r.bike->Backward) << frame;
        ASSERT_FALSE(r.rig->switchOn("Forward"));
        ASSERT_TRUE(r.brakeBtn->activeSelf());
    }
    EXPECT_GE(r.now(), 5.0);
    EXPECT_FALSE(r.h->log().contains("backwardTrue"));
    // One more step is needed because the flag is set at the end of a frame, after that frame's
    // physics has run; the next physics step is the first that can see it.
    r.step();
    EXPECT_TRUE(r.bike->Backward);
    EXPECT_TRUE(r.h->log().contains("backwardTrue"));
}

TEST(BikeSetup, WaitCountsScaledTime) {
    BikeRig r;
    // This step runs at normal speed so that the wait has already begun when the time scale
    // changes.
    r.step();
    r.h->setTimeScale(0.5f);
    r.step(400);  // 8 s of real time, 4 s of game time
    EXPECT_FALSE(A::temp(*r.bike));
    // Another 110 steps at half speed add 1.1 s, which brings game time to about 5.1 s and just
    // past the 5 s wait. Counted in real time, the wait would already have ended during the 400
    // steps above.
    r.step(110);
    EXPECT_TRUE(A::temp(*r.bike));
}

// Each required reference, emptied, is reported with its field.
TEST(BikeSetup, MissingReferencesAreReportedByField) {
    // The field text is a part of the expected message, and the function spoils one thing in the
    // rig before set-up checks it.
    struct Case {
        const char* field;
        std::function<void(BikeRig&)> clear;
    };
    // Besides empty references, the table covers an empty gear list, a gear index past its end,
    // and objects that lack the component a field needs. The light is reported as index 1 because
    // the rig already has one light and the null is appended behind it.
    const Case cases[] = {
        {"field 'bikeWheels.wheels.wheelFront' must name an object",
         [](BikeRig& r) { r.bike->bikeWheels.wheels.wheelFront = nullptr; }},
        {"field 'bikeWheels.wheels.AxleBack' must name", [](BikeRig& r) { r.bike->bikeWheels.wheels.AxleBack = nullptr; }},
        {"field 'bikeSetting.bikeSteer' must name", [](BikeRig& r) { r.bike->bikeSetting.bikeSteer = nullptr; }},
        {"field 'bikeSetting.MainBody' must name", [](BikeRig& r) { r.bike->bikeSetting.MainBody = nullptr; }},
        {"field 'inputRig' must name", [](BikeRig& r) { r.bike->inputRig = nullptr; }},
        {"field 'brakeBtn' must name", [](BikeRig& r) { r.bike->brakeBtn = nullptr; }},
        {"field 'bikeSounds.nitro' must name", [](BikeRig& r) { r.bike->bikeSounds.nitro = nullptr; }},
        {"field 'bikeSounds.HighEngine' must name", [](BikeRig& r) { r.bike->bikeSounds.HighEngine = nullptr; }},
        {"field 'bikeParticles.shiftParticle2' must name",
         [](BikeRig& r) { r.bike->bikeParticles.shiftParticle2 = nullptr; }},
        {"field 'bikeLights.brakeLights[1]' must name an object",
         [](BikeRig& r) { r.bike->bikeLights.brakeLights.push_back(nullptr); }},
        {"field 'bikeSetting.gears' needs at least one gear ratio", [](BikeRig& r) { r.bike->bikeSetting.gears.clear(); }},
        {"field 'currentGear' is not an index of bikeSetting.gears", [](BikeRig& r) { r.bike->currentGear = 6; }},
        {"field 'bikeWheels.wheels.wheelBack': object 'Rider' needs a collider of its own",
         [](BikeRig& r) { r.bike->bikeWheels.wheels.wheelBack = r.rider; }},
        {"field 'bikeParticles.brakeParticlePrefab': object 'Rider' has no particle system",
         [](BikeRig& r) { r.bike->bikeParticles.brakeParticlePrefab = r.rider; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // If set-up accepts a spoiled rig, this stays empty and both searches below fail, so no
        // separate failure is needed for a missing exception.
        std::string message;
        try {
            // Set-up runs while the rig is being constructed, so the construction itself has to be
            // inside the try block.
            BikeRig r(c.clear);
        } catch (const SceneError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("object 'Bike': component 'BikeControl'"), std::string::npos) << message;
        EXPECT_NE(message.find(c.field), std::string::npos) << message;
    }
}

TEST(BikeSetup, NeedsARigidBodyOnItsObject) {
    try {
        // No edit is passed, and the false builds the bike without its rigid body.
        BikeRig r({}, false);
        // Reached only when construction did not throw.
        FAIL() << "no error";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "object 'Bike': component 'BikeControl' needs a RigidBody on the same object");
    }
}

TEST(BikeSetup, OptionalReferencesMayBeEmpty) {
    BikeRig r([](BikeRig& r) {
        r.bike->bikeParticles.brakeParticlePrefab = nullptr;
        r.bike->bikeSetting.hitGround.clear();
        r.bike->bikeLights.brakeLights.clear();
    });
    // Both wheels touch ground while the list of ground kinds is empty, so the steps must cope
    // with finding no entry and still report the bike as grounded.
    r.touchBoth(r.street);
    r.step(3);
    EXPECT_TRUE(r.bike->grounded);
}

namespace {
// A rigid body a scene can place while no physics system is linked in.
struct SceneBody : test::FakeBody {};
}  // namespace

TEST(BikeSetup, SceneFilesSetEveryRecordByName) {
    registerBikeComponents();
    // The scene text below names its component types by string, so they have to be registered
    // before it is loaded. This body meets the bike's need for a RigidBody on its own object, and
    // the sphere gives each wheel model the collider that set-up demands.
    ComponentRegistry::instance().add<SceneBody>("TestBody");
    ComponentRegistry::instance().add<SphereCollider>("TestSphere");
    test::HeadlessEngine h;
    // The bike refers to objects such as WF and S that come later in the text, so references can't
    // be resolved in reading order. One object may also serve several fields: S stands for all six
    // sounds.
    h.loadSceneText(R"({"name": "Bike Scene", "objects": [
      {"name": "Rig", "components": [{"type": "ControlRig"}]},
      {"name": "BrakeButton"},
      {"name": "Effect", "active": false, "components": [{"type": "ParticleSystem"}]},
      {"name": "Bike", "components": [
        {"type": "TestBody"},
        {"type": "BikeControl", "controlMode": "touch", "activeControl": true,
         "inputRig": {"ref": "Rig"}, "brakeBtn": {"ref": "BrakeButton"},
         "bikeWheels": {"wheels": {"wheelFront": {"ref": "WF"}, "wheelBack": {"ref": "WB"},
                                   "AxleFront": {"ref": "AF"}, "AxleBack": {"ref": "AB"}},
                        "setting": {"Radius": 0.31, "Weight": 950, "Distance": 0.18}},
         "bikeLights": {"brakeLights": [{"ref": "Light"}]},
         "bikeSounds": {"IdleEngine": {"ref": "S"}, "LowEngine": {"ref": "S"}, "HighEngine": {"ref": "S"},
                        "lowCrash": {"ref": "S"}, "nitro": {"ref": "S"}, "switchGear": {"ref": "S"}},
         "bikeParticles": {"brakeParticlePrefab": {"ref": "Effect"}, "shiftParticle1": {"ref": "Ex"},
                           "shiftParticle2": {"ref": "Ex"}},
         "bikeSetting": {"showNormalGizmos": true, "MainBody": {"ref": "Body"}, "bikeSteer": {"ref": "Bar"},
                         "bikerMan": {"ref": "Body"}, "cameraSwitchView": [{"ref": "Bar"}],
                         "hitGround": [{"tag": "dust", "grounded": true, "brakeSound": "skid",
                                        "groundSound": "ground", "brakeColor": [0.5, 0.4, 0.3, 1]}],
                         "automaticGear": false, "gears": [-8, 8, 5, 3], "LimitForwardSpeed": 200,
                         "shiftCentre": [0, -0.5, 0.1], "maxTurn": 1.2}}],
       "children": [
         {"name": "S", "components": [{"type": "AudioSource"}]},
         {"name": "Ex", "components": [{"type": "ParticleSystem"}]},
         {"name": "Light", "components": [{"type": "Light"}]},
         {"name": "Body", "children": [
           {"name": "Bar"},
           {"name": "AF", "position": [0, 0.3, 0.7], "children": [
             {"name": "WF", "components": [{"type": "TestSphere"}]}]},
           {"name": "AB", "position": [0, 0.3, -0.7], "children": [
             {"name": "WB", "components": [{"type": "TestSphere"}]}]}]}]}]})");
    auto* bike = h->findByName("Bike")->getComponent<BikeControl>();
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->controlMode, ControlMode::touch);
    EXPECT_TRUE(bike->activeControl);
    EXPECT_EQ(bike->bikeWheels.setting.Weight, 950);
    EXPECT_EQ(bike->bikeWheels.wheels.AxleBack->name(), "AB");
    EXPECT_EQ(bike->bikeLights.brakeLights.size(), 1u);
    ASSERT_EQ(bike->bikeSetting.hitGround.size(), 1u);
    EXPECT_EQ(bike->bikeSetting.hitGround[0].tag, "dust");
    EXPECT_TRUE(bike->bikeSetting.hitGround[0].grounded);
    EXPECT_EQ(bike->bikeSetting.hitGround[0].brakeColor, (Color{0.5f, 0.4f, 0.3f, 1}));
    // The list from the scene replaces the default gears instead of being added to them, so
    // exactly these four ratios remain.
    EXPECT_EQ(bike->bikeSetting.gears, (std::vector<float>{-8, 8, 5, 3}));
    EXPECT_EQ(bike->bikeSetting.shiftCentre, (Vec3{0, -0.5f, 0.1f}));
    EXPECT_TRUE(bike->NeutralGear);  // manual box
    // This holder is made by set-up and named after its wheel model, so finding it shows that
    // loading also ran the bike's set-up.
    EXPECT_NE(h->findByName("WFWheelCollider"), nullptr);
    // The registered type also offers its operations by name, which lets a scene or a button call
    // them without knowing the class.
    const ComponentType* type = ComponentRegistry::instance().find("BikeControl");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->findOp("ShiftUp"), nullptr);
    EXPECT_NE(type->findOp("ShiftDown"), nullptr);
}

TEST(BikeSetup, SceneErrorsNameTheField) {
    registerBikeComponents();
    // Each pair holds one component's JSON and the part of the message it must cause. An unknown
    // key is reported with the record it stands in, and a wrong value inside a list with its index
    // and key.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "BikeControl", "controlMode": "fast"})", "field 'controlMode': unknown control mode 'fast'"},
        {R"({"type": "BikeControl", "bikeSetting": {"springz": 1}})", "field 'bikeSetting': unknown field 'springz'"},
        {R"({"type": "BikeControl", "bikeSetting": {"hitGround": [{"tag": 3}]}})", "field 'bikeSetting.hitGround[0].tag'"},
    };
    for (auto& [component, expected] : cases) {
        test::HeadlessEngine h;
        std::string message;
        try {
            // The component is wrapped in the smallest scene that can hold it. The second argument
            // is the name under which the error reports the text.
            h.loadSceneText(std::string(R"({"name": "x", "objects": [{"name": "Bike", "components": [)") + component + "]}]}",
                            "bad-bike.json");
        } catch (const SceneError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("bad-bike.json: object 'Bike': component 'BikeControl': "), std::string::npos) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

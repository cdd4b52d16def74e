/*
 * Gives tests a wired bike plus handles on everything around it. The constructor builds the scene
 * under an inactive root, fills in the bike's settings, lets the test adjust them, then activates
 * the root. After that a test sets inputs, speed and wheel contacts through the helpers, calls
 * step() to let the bike react, and reads the results from the wheel colliders, sounds or bike
 * fields. BikeTestAccess supplies the private fields that the public ones do not reach, and the
 * rig's own wheel helpers go through it too.
 */
#pragma once
// A complete bike built in code on a headless engine, on a stand-in rigid body whose velocity
// the test sets, and wheel colliders whose ground state the test sets. No physics runs: each
// frame of 0.02 s is exactly one drive step followed by one frame call.
#include <functional>
#include <string>
#include <vector>

#include "bike/BikeControl.h"
#include "bike/register.h"
#include "platform/mathf.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/presentation.h"
#include "support/fake_body.h"
#include "support/headless_engine.h"

namespace bc {

// The drive step's private state, for tests only.
struct BikeTestAccess {
    // The accessors hand out references, so a test can preset a private value before a step as
    // well as read it afterwards. Changing the type of a field in BikeControl means changing it
    // here, since a non-const reference does not bind through a conversion.
    static bool& temp(BikeControl& b) { return b.temp; }
    static std::array<GameObject*, 4>& Particle(BikeControl& b) { return b.Particle; }
    static Quat& SteerRotation(BikeControl& b) { return b.SteerRotation; }
    static float& MotorRotation(BikeControl& b) { return b.MotorRotation; }
    static float& slip(BikeControl& b) { return b.slip; }
    static float& accel(BikeControl& b) { return b.accel; }
    static bool& shifmotor(BikeControl& b) { return b.shifmotor; }
    static float& flipRotate(BikeControl& b) { return b.flipRotate; }
    static float& shiftDelay(BikeControl& b) { return b.shiftDelay; }
    static float& Pitch(BikeControl& b) { return b.Pitch; }
    static float& PitchDelay(BikeControl& b) { return b.PitchDelay; }
    static float& shiftTime(BikeControl& b) { return b.shiftTime; }
    static float& wantedRPM(BikeControl& b) { return b.wantedRPM; }
    static bool& shifting(BikeControl& b) { return b.shifting; }
    static float& Wheelie(BikeControl& b) { return b.Wheelie; }
    static std::array<WheelComponent, 2>& wheels(BikeControl& b) { return b.wheels; }
    // Runs one drive step by itself, without the frame call that BikeRig::step() adds.
    static void fixedUpdate(BikeControl& b) { b.fixedUpdate(); }
    static void onCollisionEnter(BikeControl& b, GameObject& other) { b.onCollisionEnter(other); }
};

namespace test {

// The raw pointers own nothing: the objects come from the engine `h`, and the rig never deletes
// them. Do not keep one beyond the rig it came from.
struct BikeRig {
    HeadlessEngine h;
    GameObject* root = nullptr;
    FakeBody* body = nullptr;
    BikeControl* bike = nullptr;
    GameObject *mainBody = nullptr, *handlebar = nullptr, *axleFront = nullptr, *axleBack = nullptr;
    GameObject *wheelFront = nullptr, *wheelBack = nullptr, *brakeBtn = nullptr, *rider = nullptr;
    Light* brakeLight = nullptr;
    ControlRig* rig = nullptr;
    AudioSource *idle = nullptr, *low = nullptr, *high = nullptr, *crashSound = nullptr, *nitro = nullptr, *gear = nullptr;
    ParticleSystem *exhaust1 = nullptr, *exhaust2 = nullptr;
    GameObject *street = nullptr, *dust = nullptr, *grass = nullptr, *effectTemplate = nullptr;

    // `configure` runs before the bike wakes, as the scene's values would.
    explicit BikeRig(const std::function<void(BikeRig&)>& configure = {}, bool withBody = true) {
        // Registration comes first because the scene text and the addComponent calls below build
        // on the component types.
        registerBikeComponents();
        // The wheel effect must come from a file to be copyable.
        h.loadSceneText(R"({"name": "Bike Rig", "objects": [
            {"name": "WheelEffect", "active": false,
             "components": [{"type": "ParticleSystem", "kind": "dust", "emissionEnabled": false}]}]})",
                        "bike-rig.json");
        // The template is inactive in the scene, so this lookup has to find inactive objects as
        // well.
        effectTemplate = h->findByName("WheelEffect");
        street = ground("Street", "street");
        dust = ground("Dust", "dust");
        // Grass gets no entry in `hitGround` below, so touching it is the case of a tag that
        // matches no configured surface.
        grass = ground("Grass", "grass");

        rig = &h->createObject("Rig").addComponent<ControlRig>();
        brakeBtn = &h->createObject("BrakeButton");
        root = &h->createObject("Bike");
        // Inactive while it is being built: otherwise the bike would wake as soon as it is added,
        // before its references and settings are filled in.
        root->setActive(false);
        // With `withBody` false the bike has no body and `body` stays null, so setSpeed(), which
        // dereferences it, must not be called on such a rig.
        if (withBody) body = &root->addComponent<FakeBody>();
        mainBody = child("Body", root, {0, 0, 0});
        rider = child("Rider", mainBody, {0, 0.9f, -0.2f});
        handlebar = child("Handlebar", mainBody, {0, 0.8f, 0.6f});
        axleFront = child("AxleFront", mainBody, {0, 0.35f, 0.7f});
        axleBack = child("AxleBack", mainBody, {0, 0.35f, -0.7f});
        // Off the centre plane on purpose: the physics wheels must still sit on it.
        wheelFront = child("WheelFront", axleFront, {0.05f, 0, 0});
        wheelBack = child("WheelBack", axleBack, {-0.04f, 0, 0});
        wheelFront->addComponent<SphereCollider>().radius = 0.3f;
        wheelBack->addComponent<SphereCollider>().radius = 0.3f;
        brakeLight = &child("BrakeLight", mainBody, {0, 0.7f, -1})->addComponent<Light>();
        // The light starts dark and the exhausts start at rate 0, so a later non-zero value comes
        // from the bike or the test and not from the setup.
        brakeLight->intensity = 0;
        idle = sound("IdleEngine");
        low = sound("LowEngine");
        high = sound("HighEngine");
        crashSound = sound("Crash");
        nitro = sound("Nitro");
        gear = sound("SwitchGear");
        exhaust1 = &child("Exhaust1", mainBody, {0.1f, 0.4f, -1})->addComponent<ParticleSystem>();
        exhaust2 = &child("Exhaust2", mainBody, {-0.1f, 0.4f, -1})->addComponent<ParticleSystem>();
        exhaust1->rateOverTime = exhaust2->rateOverTime = 0;

        bike = &root->addComponent<BikeControl>();
        bike->activeControl = true;
        bike->inputRig = rig;
        bike->brakeBtn = brakeBtn;
        // Filled by position: front wheel, back wheel, front axle, back axle. All four are
        // GameObject pointers, so a swapped pair would still compile.
        bike->bikeWheels.wheels = {wheelFront, wheelBack, axleFront, axleBack};
        bike->bikeLights.brakeLights = {brakeLight};
        // The six sources share one type as well, so only their order tells idle, low, high,
        // crash, nitro and gear change apart.
        bike->bikeSounds = {idle, low, high, crashSound, nitro, gear};
        bike->bikeParticles = {effectTemplate, exhaust1, exhaust2};
        bike->bikeSetting.bikerMan = rider;
        bike->bikeSetting.MainBody = mainBody;
        bike->bikeSetting.bikeSteer = handlebar;
        HitGround streetSurface;  // "street", no dust
        streetSurface.brakeSound = "skid";
        streetSurface.groundSound = "ground";
        streetSurface.brakeColor = {0.2f, 0.2f, 0.2f, 1};
        HitGround dustSurface;
        dustSurface.tag = "dust";
        dustSurface.grounded = true;
        dustSurface.brakeSound = "skid";
        dustSurface.groundSound = "ground";
        dustSurface.brakeColor = {0.8f, 0.7f, 0.5f, 1};
        bike->bikeSetting.hitGround = {streetSurface, dustSurface};
        // An empty function would throw when called, hence the check. By now every pointer of the
        // rig is set, so `configure` may change any of the settings above, but the bike has not
        // woken yet.
        if (configure) configure(*this);
        // Settings that the bike reads on waking must be in place before this line; tests set
        // gear, engine speed and inputs after it.
        root->setActive(true);
    }

    // The position is relative to the parent, so offsets add up: the front wheel is at (0, 0.35,
    // 0.7) + (0.05, 0, 0) = (0.05, 0.35, 0.7) in the bike's space.
    GameObject* child(const std::string& name, GameObject* parent, Vec3 local) {
        GameObject& o = h->createObject(name, parent);
        o.transform().setLocalPosition(local);
        return &o;
    }
    AudioSource* sound(const std::string& name) { return &child(name, root, {0, 0, 0})->addComponent<AudioSource>(); }
    // The tag is what tells surfaces apart, and the collider is what touch() reports as hit, so a
    // ground object needs both.
    GameObject* ground(const std::string& name, const std::string& tag) {
        GameObject& o = h->createObject(name);
        o.setTag(tag);
        o.addComponent<BoxCollider>();
        return &o;
    }

    ScriptedInput& input() { return *h.input; }
    std::array<WheelComponent, 2>& wheels() { return BikeTestAccess::wheels(*bike); }
    WheelCollider& front() { return *wheels()[0].collider; }
    WheelCollider& rear() { return *wheels()[1].collider; }
    // Index 0 is the front wheel and 1 the rear one, as in front() and rear(). The collider is the
    // one held in the bike's own wheel array, not the sphere on the wheel model.
    WheelCollider& wheel(int i) { return *wheels()[i].collider; }

    // The bike moves forwards at `speed` in its own unit.
    void setSpeed(float speed) { body->velocity_ = {0, 0, speed / 2.7f}; }
    // The wheel touches `ground` right below its model, with the given slips.
    void touch(int i, GameObject* groundObject, float sidewaysSlip = 0, float forwardSlip = 0) {
        // The contact is written straight into the collider's state and stays until the test
        // changes it. The hit point is computed once, from where the model is now, so call this
        // again if the model has moved and the point matters.
        WheelCollider& c = wheel(i);
        c.state.grounded = true;
        c.state.hit.collider = groundObject->getComponent<Collider>();
        c.state.hit.point = wheels()[i].wheel->transform().position() - Vec3{0, c.radius, 0};
        c.state.hit.sidewaysSlip = sidewaysSlip;
        c.state.hit.forwardSlip = forwardSlip;
    }
    // Clears just the grounded flag; the last collider, point and slips stay in the state.
    void lift(int i) { wheel(i).state.grounded = false; }
    // Resets the slips of both wheels to 0, so set a slip with touch() after this call, not
    // before.
    void touchBoth(GameObject* g) { touch(0, g); touch(1, g); }

    // Frames of one physics step each.
    void step(int n = 1) { h.run(n, 0.02f); }
    // Level time, which step() moves on: step(50) covers 50 * 0.02 = 1 s.
    double now() const { return h.engine->time().timeSinceLevelLoad; }
};

}  // namespace test
}  // namespace bc

/*
 * Sets the bike up from scene data and fixes the order of its physics step. The describe functions
 * name the fields a scene may or must give; awake then checks them, builds a collider for each
 * wheel and copies the settings in. fixedUpdate takes measurements and input first, then works
 * wheel by wheel, and last shares out the engine torque. The wheels array ties it together: index
 * 0 is the front wheel, which steers, and index 1 the rear, which drives.
 */
#include "bike/BikeControl.h"

#include <string>

#include "platform/engine.h"

namespace bc {

// Accepts a mode by name or by number. Names are matched exactly, so "Simple" is refused while
// "simple" is taken.
void FieldCodec<ControlMode>::read(ControlMode& out, const Json& v, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "simple") { out = ControlMode::simple; return; }
        if (s == "touch") { out = ControlMode::touch; return; }
        ctx.fail("unknown control mode '" + s + "' (simple or touch)");
    }
    int i = 0;
    FieldCodec<int>::read(i, v, ctx);
    // Other numbers are kept: with them the drive step leaves the input alone.
    out = static_cast<ControlMode>(i);
}

// All four are required because checkScene and awake follow these pointers without testing for
// null.
void ConnectWheel::describe(Fields<ConnectWheel>& f) {
    f.required("wheelFront", &ConnectWheel::wheelFront).required("wheelBack", &ConnectWheel::wheelBack)
        .required("AxleFront", &ConnectWheel::AxleFront).required("AxleBack", &ConnectWheel::AxleBack);
}

void WheelSetting::describe(Fields<WheelSetting>& f) {
    f.field("Radius", &WheelSetting::Radius).field("Weight", &WheelSetting::Weight)
        .field("Distance", &WheelSetting::Distance);
}

void BikeWheels::describe(Fields<BikeWheels>& f) {
    f.field("wheels", &BikeWheels::wheels).field("setting", &BikeWheels::setting);
}

void BikeLights::describe(Fields<BikeLights>& f) { f.required("brakeLights", &BikeLights::brakeLights); }

void BikeSounds::describe(Fields<BikeSounds>& f) {
    f.required("IdleEngine", &BikeSounds::IdleEngine).required("LowEngine", &BikeSounds::LowEngine)
        .required("HighEngine", &BikeSounds::HighEngine).required("lowCrash", &BikeSounds::lowCrash)
        .required("nitro", &BikeSounds::nitro).required("switchGear", &BikeSounds::switchGear);
}

// The brake prefab alone is optional, which is why checkScene tests it for null before looking
// inside it.
void BikeParticles::describe(Fields<BikeParticles>& f) {
    f.field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab)
        .required("shiftParticle1", &BikeParticles::shiftParticle1)
        .required("shiftParticle2", &BikeParticles::shiftParticle2);
}

void HitGround::describe(Fields<HitGround>& f) {
    f.field("tag", &HitGround::tag).field("grounded", &HitGround::grounded)
        .field("brakeSound", &HitGround::brakeSound).field("groundSound", &HitGround::groundSound)
        .field("brakeColor", &HitGround::brakeColor);
}

// bikeSteer has to be required: awake reads its transform unguarded.
void BikeSetting::describe(Fields<BikeSetting>& f) {
    using S = BikeSetting;
    f.field("showNormalGizmos", &S::showNormalGizmos).field("hitGround", &S::hitGround)
        .field("bikerMan", &S::bikerMan).field("cameraSwitchView", &S::cameraSwitchView)
        .required("MainBody", &S::MainBody).required("bikeSteer", &S::bikeSteer)
        .field("maxWheelie", &S::maxWheelie).field("speedWheelie", &S::speedWheelie)
        .field("slipBrake", &S::slipBrake).field("springs", &S::springs).field("dampers", &S::dampers)
        .field("bikePower", &S::bikePower).field("shiftPower", &S::shiftPower)
        .field("brakePower", &S::brakePower).field("shiftCentre", &S::shiftCentre)
        .field("maxSteerAngle", &S::maxSteerAngle).field("maxTurn", &S::maxTurn)
        .field("shiftDownRPM", &S::shiftDownRPM).field("shiftUpRPM", &S::shiftUpRPM)
        .field("idleRPM", &S::idleRPM).field("stiffness", &S::stiffness)
        .field("automaticGear", &S::automaticGear).field("gears", &S::gears)
        .field("LimitBackwardSpeed", &S::LimitBackwardSpeed).field("LimitForwardSpeed", &S::LimitForwardSpeed);
}

void BikeControl::describe(Fields<BikeControl>& f) {
    using B = BikeControl;
    f.field("controlMode", &B::controlMode).field("activeControl", &B::activeControl)
        .required("inputRig", &B::inputRig).required("brakeBtn", &B::brakeBtn)
        .field("bikeWheels", &B::bikeWheels).field("bikeLights", &B::bikeLights)
        .field("bikeSounds", &B::bikeSounds).field("bikeParticles", &B::bikeParticles)
        .field("bikeSetting", &B::bikeSetting)
        // The shared state may be given a starting value too (a bike parked in a gear, say).
        .field("speed", &B::speed).field("grounded", &B::grounded).field("crash", &B::crash)
        .field("steer", &B::steer).field("brake", &B::brake).field("shift", &B::shift)
        .field("Backward", &B::Backward).field("steer2", &B::steer2).field("curTorque", &B::curTorque)
        .field("powerShift", &B::powerShift).field("currentGear", &B::currentGear)
        .field("NeutralGear", &B::NeutralGear).field("motorRPM", &B::motorRPM)
        .field("accelFwd", &B::accelFwd).field("accelBack", &B::accelBack).field("steerAmount", &B::steerAmount)
        .op("ShiftUp", &B::ShiftUp).op("ShiftDown", &B::ShiftDown);
}

// A misfit scene would only show as a crash deep inside a physics step; say at creation which
// field of which object is wrong instead. The references themselves are checked before this.
void BikeControl::checkScene() const {
    // Ends inside an open quote: each message below adds the field's path and closes the quote
    // itself.
    const std::string where = "object '" + gameObject().name() + "': component 'BikeControl': field '";
    const auto& cw = bikeWheels.wheels;
    if (!gameObject().getComponent<RigidBody>())
        throw SceneError("object '" + gameObject().name() + "': component 'BikeControl' needs a RigidBody on the same object");
    if (!cw.wheelFront->getComponent<Collider>())
        throw SceneError(where + "bikeWheels.wheels.wheelFront': object '" + cw.wheelFront->name() + "' needs a collider of its own");
    if (!cw.wheelBack->getComponent<Collider>())
        throw SceneError(where + "bikeWheels.wheels.wheelBack': object '" + cw.wheelBack->name() + "' needs a collider of its own");
    // Tested before currentGear, since with no gears every index would fail and the message would
    // blame the wrong field.
    if (bikeSetting.gears.empty()) throw SceneError(where + "bikeSetting.gears' needs at least one gear ratio");
    // With six gears the valid values are 0 to 5. The scene can set currentGear directly, so its
    // default cannot be relied on.
    if (currentGear < 0 || currentGear >= static_cast<int>(bikeSetting.gears.size()))
        throw SceneError(where + "currentGear' is not an index of bikeSetting.gears");
    // The particle system may sit on a child of the prefab, unlike the wheels' colliders, which
    // must be on the wheel object itself.
    if (auto* prefab = bikeParticles.brakeParticlePrefab; prefab && !prefab->getComponentInChildren<ParticleSystem>())
        throw SceneError(where + "bikeParticles.brakeParticlePrefab': object '" + prefab->name() + "' has no particle system");
}

// Creates a child object of the bike that carries the wheel's collider, and returns the record
// tying it to the visible wheel and axle. The collider's settings are not filled in here; awake
// does that once both wheels exist.
WheelComponent BikeControl::SetWheelComponent(GameObject* wheel, GameObject* axle, bool drive, float maxSteer, float) {
    WheelComponent w;
    GameObject& root = gameObject();
    GameObject& holder = engine().createObject(wheel->name() + "WheelCollider", &root);
    // Placed at the wheel model but turned like the bike, so a model with a rotation of its own
    // does not tilt the collider.
    holder.transform().setPositionAndRotation(wheel->transform().position(), root.transform().rotation());
    // Height in the bike's own frame. awake later changes only x, so the value kept in pos_y stays
    // true.
    const float height = holder.transform().localPosition().y;
    WheelCollider& collider = holder.addComponent<WheelCollider>();
    w.drive = drive;
    w.wheel = wheel;
    w.axle = axle;
    w.collider = &collider;
    w.pos_y = height;
    w.maxSteer = maxSteer;
    w.startPos = axle->transform().localPosition();
    return w;
}

void BikeControl::awake() {
    // Has to come first: the lines below use the RigidBody, the wheels and the gears' settings on
    // the strength of these checks.
    checkScene();
    // A scene may start the bike in neutral; with the automatic gearbox that starting value is
    // overridden.
    if (bikeSetting.automaticGear) NeutralGear = false;
    myRigidbody = gameObject().getComponent<RigidBody>();
    SteerRotation = bikeSetting.bikeSteer->transform().localRotation();

    const auto& cw = bikeWheels.wheels;
    // The front wheel gets the steering limit and no drive; the rear below gets drive and a limit
    // of 0.
    wheels[0] = SetWheelComponent(cw.wheelFront, cw.AxleFront, false, bikeSetting.maxSteerAngle,
                                  cw.AxleFront->transform().localPosition().y);
    wheels[1] = SetWheelComponent(cw.wheelBack, cw.AxleBack, true, 0, cw.AxleBack->transform().localPosition().y);

    // The wheels run on the bike's centre plane even when the models sit off it.
    for (auto& w : wheels) {
        Transform& t = w.collider->gameObject().transform();
        Vec3 p = t.localPosition();
        p.x = 0;
        t.setLocalPosition(p);
    }

    const WheelSetting& ws = bikeWheels.setting;
    for (auto& w : wheels) {
        WheelCollider& c = *w.collider;
        c.suspensionDistance = ws.Distance;
        c.suspensionSpring.spring = bikeSetting.springs;
        c.suspensionSpring.damper = bikeSetting.dampers;
        c.radius = ws.Radius;
        c.mass = ws.Weight;
        // Starting friction: the sideways curve has its extremum at half the forward slip (0.2
        // against 0.4) and a higher asymptote value (0.75 against 0.5). The same stiffness setting
        // goes to both, and extremumValue keeps the collider's own default.
        c.forwardFriction.asymptoteValue = 0.5f;
        c.forwardFriction.extremumSlip = 0.4f;
        c.forwardFriction.asymptoteSlip = 0.8f;
        c.forwardFriction.stiffness = bikeSetting.stiffness;
        c.sidewaysFriction.asymptoteValue = 0.75f;
        c.sidewaysFriction.extremumSlip = 0.2f;
        c.sidewaysFriction.asymptoteSlip = 0.5f;
        c.sidewaysFriction.stiffness = bikeSetting.stiffness;
    }
}

void BikeControl::start() { startRoutine(wait()); }

// Holds temp false for five seconds from start, then sets it true. The co_await hands control back
// to the engine, so start itself does not block.
Routine BikeControl::wait() {
    temp = false;
    co_await WaitSeconds{5};
    temp = true;
}

// One physics step. The order matters: later calls work from members that earlier ones have just
// set, so moving a call can make it use the previous step's values.
void BikeControl::fixedUpdate() {
    const float dt = engine().time().deltaTime;
    measureSpeed();
    applyCrashPosture();
    readControlInput();
    updateBrakeLights();
    selectGearAutomatically();  // sees the throttle before reversing may invert it
    handleReverse();
    updateWantedRPM();

    // addEngineSpeed gets both by reference and gathers over the two wheels; they start afresh at
    // each step.
    float rpmSum = 0;
    int rpmCount = 0;
    for (int i = 0; i < 2; ++i) {
        WheelComponent& w = wheels[i];
        addEngineSpeed(w, rpmSum, rpmCount);
        chooseColliders(w);
        brakeAndSlip(w, i);
        // For the rear wheel only, after its braking and slip are settled and before it is spun.
        if (i == 1) rearGrip(w);
        boost(dt);
        spinWheel(w, dt);
        groundContact(w, i, dt);
    }
    // Needs the sums of both wheels, so it waits for the loop above to end; that is why driving
    // and steering have a second loop.
    const float torque = engineTorque(rpmSum, rpmCount);
    for (auto& w : wheels) driveAndSteer(w, torque);
    engineSound();
}

// Gear keys come before the visuals, so present already works from a gear changed in this frame.
void BikeControl::update() {
    manualGearKeys();
    present(engine().time().deltaTime);
}

}  // namespace bc

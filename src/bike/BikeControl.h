#pragma once
// The player's motorbike: configuration set in the scene, the drive step run on every physics
// step, the gearbox and the per-frame presentation. Other components reach it only through
// the public fields below.
#include <array>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {

enum class ControlMode : int { simple = 1, touch = 2 };

// Scenes may write the mode as its number or its name.
template <>
struct FieldCodec<ControlMode> {
    static void read(ControlMode& out, const Json& v, LoadContext& ctx);
};

struct ConnectWheel {
    GameObject* wheelFront = nullptr;
    GameObject* wheelBack = nullptr;
    GameObject* AxleFront = nullptr;
    GameObject* AxleBack = nullptr;
    static void describe(Fields<ConnectWheel>& f);
};

struct WheelSetting {
    float Radius = 0.3f;
    float Weight = 1000.0f;
    float Distance = 0.2f;
    static void describe(Fields<WheelSetting>& f);
};

struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
    static void describe(Fields<BikeWheels>& f);
};

struct BikeLights {
    std::vector<Light*> brakeLights;
    static void describe(Fields<BikeLights>& f);
};

struct BikeSounds {
    AudioSource* IdleEngine = nullptr;
    AudioSource* LowEngine = nullptr;
    AudioSource* HighEngine = nullptr;
    AudioSource* lowCrash = nullptr;
    AudioSource* nitro = nullptr;
    AudioSource* switchGear = nullptr;
    static void describe(Fields<BikeSounds>& f);
};

struct BikeParticles {
    GameObject* brakeParticlePrefab = nullptr;  // optional
    ParticleSystem* shiftParticle1 = nullptr;
    ParticleSystem* shiftParticle2 = nullptr;
    static void describe(Fields<BikeParticles>& f);
};

struct HitGround {
    std::string tag = "street";
    bool grounded = false;
    std::string brakeSound;   // clip names; empty is no clip
    std::string groundSound;
    Color brakeColor{0, 0, 0, 0};
    static void describe(Fields<HitGround>& f);
};

struct BikeSetting {
    bool showNormalGizmos = false;
    std::vector<HitGround> hitGround;
    GameObject* bikerMan = nullptr;
    std::vector<GameObject*> cameraSwitchView;
    GameObject* MainBody = nullptr;
    GameObject* bikeSteer = nullptr;
    float maxWheelie = 40;
    float speedWheelie = 30;
    float slipBrake = 3;
    float springs = 35000;
    float dampers = 4000;
    float bikePower = 120;
    float shiftPower = 150;
    float brakePower = 8000;
    Vec3 shiftCentre{0, -0.6f, 0};
    float maxSteerAngle = 30;
    float maxTurn = 1.5f;
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    float idleRPM = 700;
    float stiffness = 1;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
    static void describe(Fields<BikeSetting>& f);
};

// One physics wheel, built at creation; exists only at run time.
struct WheelComponent {
    GameObject* wheel = nullptr;
    GameObject* axle = nullptr;
    WheelCollider* collider = nullptr;
    Vec3 startPos{0, 0, 0};
    float rotation = 0;
    float maxSteer = 0;
    bool drive = false;
    float pos_y = 0;
};

// The per-wheel skid marks of the bike kit derive from this, so that the drive step can switch
// them on and off without knowing how they are drawn.
class SkidMarkSwitch : public Component {};

class BikeControl : public Component {
public:
    // --- configuration, set in the scene ---
    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false;
    ControlRig* inputRig = nullptr;
    GameObject* brakeBtn = nullptr;
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    BikeSetting bikeSetting;

    // --- state shared with the kit and the on-screen controls ---
    float speed = 0;
    bool grounded = true;
    bool crash = false;
    float steer = 0;
    bool brake = false;
    bool shift = false;
    bool Backward = false;
    float steer2 = 0;
    float curTorque = 100;
    float powerShift = 100;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    float accelFwd = 0;
    float accelBack = 0;
    float steerAmount = 0;

    // Gear changes; the automatic gearbox, the manual keys and on-screen buttons call them.
    void ShiftUp();
    void ShiftDown();

    // Builds one physics wheel under the bike's root; `pos_y` is accepted and ignored.
    WheelComponent SetWheelComponent(GameObject* wheel, GameObject* axle, bool drive, float maxSteer, float pos_y);

    static void describe(Fields<BikeControl>& f);

    static constexpr int kEfficiencyBands = 22;

private:
    friend Json bikeTrace(const BikeControl& bike);
    friend struct BikeTestAccess;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(GameObject& other) override;
    void onDrawGizmos(DebugDraw& draw) override;

    Routine wait();
    void checkScene() const;

    // The drive step's parts, in the order they run (see fixedUpdate).
    void measureSpeed();
    void applyCrashPosture();
    void readControlInput();
    void updateBrakeLights();
    void selectGearAutomatically();
    void handleReverse();
    void updateWantedRPM();
    void addEngineSpeed(const WheelComponent& w, float& sum, int& count) const;
    void chooseColliders(WheelComponent& w) const;
    void brakeAndSlip(WheelComponent& w, int index);
    void rearGrip(WheelComponent& w) const;
    void boost(float dt);
    void spinWheel(WheelComponent& w, float dt) const;
    void groundContact(WheelComponent& w, int index, float dt);
    float engineTorque(float sum, int count);
    void driveAndSteer(WheelComponent& w, float torque) const;
    void engineSound();

    // Every frame.
    void manualGearKeys();
    void present(float dt);

    // --- private state ---
    bool temp = false;
    std::array<GameObject*, 4> Particle{};
    Quat SteerRotation{1, 0, 0, 0};
    float MotorRotation = 0;
    float slip = 0;
    float accel = 0;
    bool shifmotor = false;
    float flipRotate = 0;
    std::array<float, kEfficiencyBands> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f,
                                                        1.0f, 0.95f, 0.8f, 0.7f, 0.6f, 0.5f, 0.45f, 0.4f,
                                                        0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};
    float efficiencyTableStep = 250;
    float shiftDelay = 0;
    float Pitch = 0;
    float PitchDelay = 0;
    float shiftTime = 0;
    float wantedRPM = 0;
    float w_rotate = 0;
    RigidBody* myRigidbody = nullptr;
    bool shifting = false;
    float Wheelie = 0;
    Quat deltaRotation1{1, 0, 0, 0};
    Quat deltaRotation2{1, 0, 0, 0};
    std::array<WheelComponent, 2> wheels{};
};

}  // namespace bc

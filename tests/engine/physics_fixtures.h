#pragma once
// Small physics scenes for the physics tests: a ground, a two-wheeled body shaped like the
// game's bike, and a drive loop that follows the bike's own rules for torque, brakes, grip
// and steering, so that the wheel model can be checked the way the game will use it.
#include <cmath>
#include <string>

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register.h"
#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/physics.h"
#include "support/headless_engine.h"

namespace bc::test {

struct PhysicsEngine : HeadlessEngine {
    PhysicsEngine() {
        registerPhysicsComponents();
        installPhysicsAndNavigation(*engine);
    }
    PhysicsSystem& physics() { return *engine->system<PhysicsSystem>(); }
    // Runs whole physics steps: 3 frames of 1/50 s each make 3 steps.
    void steps(int n) { run(n, Time::kFixedDeltaTime); }
};

inline const char* kFlatGround =
    R"({"name": "Ground", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [4000, 1, 4000]}]})";

// The bike: body mass, wheel set-up of the game's defaults, rotation about its own z frozen.
struct BikeBuild {
    float mass = 250;
    float spring = 35000, damper = 4000;
    float wheelMass = 1000, radius = 0.3f, travel = 0.2f;
    float height = 0.5f;  // of the root above the ground at the start
    float wheelBase = 1.4f;
    std::string extra;  // more components on the root, JSON
    std::string bodyFields;  // more fields of the root's rigid body, JSON after a comma
};

inline std::string bikeObject(const BikeBuild& b) {
    auto num = [](float v) { return std::to_string(v); };
    auto wheel = [&](const char* name, float z) {
        return std::string(R"({"name": ")") + name + R"(", "position": [0, 0, )" + num(z) +
               R"(], "components": [{"type": "WheelCollider", "radius": )" + num(b.radius) + R"(, "mass": )" +
               num(b.wheelMass) + R"(, "suspensionDistance": )" + num(b.travel) +
               R"(, "suspensionSpring": {"spring": )" + num(b.spring) + R"(, "damper": )" + num(b.damper) +
               R"(}, "forwardFriction": {"asymptoteValue": 0.5, "extremumSlip": 0.4, "asymptoteSlip": 0.8},
                  "sidewaysFriction": {"asymptoteValue": 0.75, "extremumSlip": 0.2, "asymptoteSlip": 0.5}}]})";
    };
    return R"({"name": "Bike", "position": [0, )" + num(b.height) +
           R"(, 0], "components": [{"type": "RigidBody", "mass": )" + num(b.mass) + R"(, "constraints": 64)" +
           b.bodyFields + R"(}, {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [0.4, 0.5, 1.6]})" +
           b.extra + R"(], "children": [)" + wheel("Front", b.wheelBase / 2) + ", " + wheel("Rear", -b.wheelBase / 2) +
           "]}";
}

inline std::string scene(const std::string& objects) { return R"({"name": "Physics Test", "objects": [)" + objects + "]}"; }

}  // namespace bc::test

namespace bc::test {

// The bike's drive rules in short: automatic gearbox, drive torque building towards ten times
// the gear's torque, the 3000 hold and 8000 brakes, the rear grip divisor, speed-narrowed
// steering, the centre of mass and frozen roll, and the upright correction every frame.
struct Rider : Component {
    float accel = 0, steer = 0;  // the rider's hands
    bool handBrake = false;
    float stiffness = 1;  // of both wheels before the rear divisor

    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;
    RigidBody* body = nullptr;
    float speed = 0, motorRPM = 0, wantedRPM = 0, slip = 0;
    int gear = 0;
    float shiftDelay = 0;
    const float gears[6] = {-10, 9, 6, 4.5f, 3, 2.5f};
    static constexpr float kEfficiency[22] = {0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                             0.7f,  0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};

    void start() override {
        body = gameObject().getComponent<RigidBody>();
        front = gameObject().transform().find("Front")->getComponent<WheelCollider>();
        rear = gameObject().transform().find("Rear")->getComponent<WheelCollider>();
    }

    void shift(int to) {
        const float t = static_cast<float>(engine().time().timeSinceLevelLoad);
        if (t < shiftDelay || to < 0 || to > 5) return;
        shiftDelay = t + (to > gear ? 1.0f : 0.1f);
        gear = to;
    }

    void fixedUpdate() override {
        using namespace mathf;
        speed = glm::length(body->velocity()) * 2.7f;
        body->setConstraints(kFreezeRotationZ);
        body->setCenterOfMass({0, -0.6f, 0});
        if (gear == 1 && accel < 0) { if (speed < 1) shift(0); }
        else if (gear == 0 && accel > 0) { if (speed < 5) shift(1); }
        else if (motorRPM > 4000 && accel > 0 && speed > 10 && !handBrake) shift(gear + 1);
        else if (motorRPM < 1500 && gear >= 2) shift(gear - 1);
        wantedRPM = accel * 5500 * 0.1f + wantedRPM * 0.9f;
        float sum = 0;
        for (WheelCollider* w : {front, rear}) {
            const bool isRear = w == rear;
            if (isRear) sum += handBrake && gear <= 1 ? accel * 700 : w->rpm();
            if (handBrake || accel < 0) {
                if (!(accel >= 0 && !isRear)) {
                    slip = handBrake && accel > 0 ? lerp(slip, 3, accel * 0.01f) : lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
                    wantedRPM = 0;
                    w->brakeTorque = 8000;
                }
            } else {
                w->brakeTorque = accel == 0 ? 3000 : 0;
                slip = lerp(slip, 1, 0.02f);
            }
            if (w->isGrounded()) {
                body->setAngularDrag(10);
            } else if (!front->isGrounded() && !rear->isGrounded()) {
                body->setCenterOfMass({0, 0.2f, 0});
                body->setAngularDrag(1);
                body->addForce({0, -10000, 0});
            }
            if (isRear) {
                w->forwardFriction.stiffness = stiffness / slip;
                w->sidewaysFriction.stiffness = stiffness / slip;
            } else {
                w->forwardFriction.stiffness = stiffness;
                w->sidewaysFriction.stiffness = stiffness;
            }
        }
        motorRPM = motorRPM * 0.95f + std::fabs(sum * gears[gear]) * 0.05f;
        if (motorRPM > 5500) motorRPM = 5200;
        const int band = std::clamp(static_cast<int>(motorRPM / 250), 0, 21);
        const float torque = 120 * gears[gear] * kEfficiency[band];
        if (std::fabs(rear->rpm()) > std::fabs(wantedRPM)) rear->motorTorque = 0;
        else if (handBrake || accel == 0) rear->motorTorque = 0;
        else if ((speed < 220 && gear > 0) || (speed < 60 && gear == 0)) rear->motorTorque = torque + rear->motorTorque * 0.9f;
        else rear->motorTorque = 0, rear->brakeTorque = 2000;
        front->steerAngle = steer * 30 / clamp(speed / 30, 1, 30);
    }

    void update() override {
        const float z = gameObject().transform().localEulerAngles().z;
        const float flip = z > 90 && z < 270 ? 180.0f : 0.0f;
        body->moveRotation(body->rotation() * fromEuler(0, 0, flip - z));
    }
};

}  // namespace bc::test

namespace bc::test {

// Writes down the contacts and trigger entries its object is told of.
struct Recorder : Component {
    std::vector<std::string> contacts, triggers;
    void onCollisionEnter(GameObject& other) override { contacts.push_back(other.name()); }
    void onTriggerEnter(GameObject& other) override { triggers.push_back(other.name()); }
};

}  // namespace bc::test

#pragma once
// Rigid bodies, colliders and wheel colliders. The engine's physics system (Bullet, plus our
// own wheel model on its casts) implements them; game code sees only these interfaces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/object.h"

namespace bc {

class Engine;

// Every default of the wheel model and every constant hidden inside it, in one place. The bike's
// own settings (springs, dampers, wheel weight, torques) are scene values and are not here.
namespace wheel_tuning {
// Defaults of the wheel collider's fields.
inline constexpr float kMass = 20.0f;
inline constexpr float kRadius = 0.5f;
inline constexpr float kDampingRate = 0.25f;  // spin damping, torque units per rad/s
inline constexpr float kSuspensionDistance = 0.3f;
inline constexpr float kSpring = 35000.0f;
inline constexpr float kDamper = 4500.0f;
inline constexpr float kTargetPosition = 0.5f;
inline constexpr float kForwardExtremumSlip = 0.4f, kForwardExtremumValue = 1.0f;
inline constexpr float kForwardAsymptoteSlip = 0.8f, kForwardAsymptoteValue = 0.5f;
inline constexpr float kSidewaysExtremumSlip = 0.2f, kSidewaysExtremumValue = 1.0f;
inline constexpr float kSidewaysAsymptoteSlip = 0.5f, kSidewaysAsymptoteValue = 0.75f;

// Hidden constants of the model.
// Spin inertia = kInertiaFactor x mass x radius^2 (a solid disc would be 0.5). The game's
// wheels weigh 1000; as discs they would add the weight of four bikes to every change of
// speed, so a wheel's mass stands for much less spin inertia.
inline constexpr float kInertiaFactor = 0.03f;
inline constexpr float kMinInertia = 0.01f;
// Newton metres per unit of motor and brake torque, unless the body's wheel model says. The game's torques (drive building up to
// ~13500, brakes 2000 to 8000) would spin or lock a 250 kg bike's wheels at once; at this
// unit first gear at its best gives the rear tyre a little more than its grip, and the 8000
// brake stays just short of locking a wheel.
inline constexpr float kTorqueUnit = 0.04f;
// Slips divide by the forward ground speed, but never by less than this (m/s): a resting
// wheel then sees a small slip, not an undefined one, and does not creep.
inline constexpr float kSlipSpeedGuard = 1.0f;
// Below this ground speed (m/s) the tyre fades into static friction, so that a bike parked
// on a slope stays where it is.
inline constexpr float kStaticFrictionSpeed = 0.5f;
// Past full travel the suspension stops like a hard contact: it removes the closing speed
// and this fraction of the overrun per step.
inline constexpr float kBumpStopCorrection = 0.2f;
// Rounds over all tyres of a body when their forces are found together.
inline constexpr int kTyreSolverRounds = 8;
}  // namespace wheel_tuning

// How the wheels on a rigid body turn the game's torques into spin and grip. The defaults suit
// the engine's generic wheels; a vehicle's scene data sets its own on its body.
struct WheelModel {
    float torqueUnit = wheel_tuning::kTorqueUnit;       // N m per unit of motor torque and spin damping
    float brakeTorqueUnit = wheel_tuning::kTorqueUnit;  // N m per unit of brake torque, at brakeReference
    // A brake's torque grows as this power of the torque asked, meeting the linear unit at
    // brakeReference: above 1 a light brake drags gently while a full one bites as hard.
    float brakeExponent = 1;
    float brakeReference = 1;
    float inertiaFactor = wheel_tuning::kInertiaFactor; // spin inertia = factor x mass x radius^2
    // Metres the spring is already compressed at full extension: lets a heavy body ride on
    // springs whose own rest point would leave it on the bump stop.
    float springPreload = 0;
    // Grip per newton falls as the load rises: the curves' value is scaled by
    // (referenceLoad / load)^loadSensitivity; 0 keeps it proportional to the load.
    float loadSensitivity = 0;
    float referenceLoad = 1000;
    // The same for the sideways grip alone; below 0 it follows loadSensitivity. Higher, a wheel
    // unloaded by the drive or the brakes still holds its line.
    float sidewaysLoadSensitivity = -1;
    // The sideways grip over what the curve gives: a tread that holds a turn harder than it can
    // drive or brake.
    float sidewaysGrip = 1;
    // A brake weaker than the tyre's best grip slows the wheel inside the tyre solve, so that it
    // rolls on; otherwise each step's brake stops the spin first and the tyre meets the ground
    // at what is left, which locks a light wheel under any brake that outlasts its spin.
    bool rollingBrake = false;
    // Likewise a drive weaker than the tyre's best grip turns the wheel inside the tyre solve:
    // otherwise one step's push on a light wheel reads as a slip past the curve's peak, and the
    // wheel spins up on whatever grip is left there.
    bool rollingDrive = false;
    // The tyre's slips are multiplied by these before the curves read them: below 1 the tread
    // takes a larger slip to reach its peak, so that more steering keeps turning harder.
    float forwardSlipScale = 1;
    float sidewaysSlipScale = 1;
};

enum RigidbodyConstraints : std::uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody : public Component {
public:
    virtual float mass() const = 0;
    virtual void setMass(float m) = 0;
    virtual Vec3 velocity() const = 0;
    virtual void setVelocity(Vec3 v) = 0;
    virtual Vec3 angularVelocity() const = 0;  // radians per second, world axes
    virtual void setAngularVelocity(Vec3 w) = 0;
    virtual float drag() const = 0;
    virtual void setDrag(float d) = 0;
    virtual float angularDrag() const = 0;
    virtual void setAngularDrag(float d) = 0;
    virtual std::uint32_t constraints() const = 0;
    virtual void setConstraints(std::uint32_t c) = 0;
    virtual Vec3 centerOfMass() const = 0;  // in the body's local frame
    virtual void setCenterOfMass(Vec3 c) = 0;
    virtual bool isKinematic() const = 0;
    virtual void setKinematic(bool k) = 0;
    virtual bool useGravity() const = 0;
    virtual void setUseGravity(bool g) = 0;
    // A force in world coordinates, applied over the next physics step.
    virtual void addForce(Vec3 force) = 0;
    virtual void addForceAtPosition(Vec3 force, Vec3 worldPoint) = 0;
    virtual Vec3 position() const = 0;
    virtual Quat rotation() const = 0;
    // Turns the body to `q` at the next physics step (kinematic bodies glide there).
    virtual void moveRotation(Quat q) = 0;
    virtual void movePosition(Vec3 p) = 0;
};

// The fields of colliders are what scenes give; the physics takes them as they stand when the
// collider joins it. Code changes them through the setters, which tell the physics.
class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;

    void setTrigger(bool on) { set(isTrigger, on); }
    void setFriction(float f) { set(friction, f); }
    void setBounciness(float b) { set(bounciness, b); }

protected:
    template <class T>
    void set(T& field, T value) {
        field = std::move(value);
        changed();
    }
};

class BoxCollider final : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    void setCenter(Vec3 c) { set(center, c); }
    void setSize(Vec3 s) { set(size, s); }
};

class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

    void setCenter(Vec3 c) { set(center, c); }
    void setRadius(float r) { set(radius, r); }
};

class CapsuleCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z

    void setCenter(Vec3 c) { set(center, c); }
    void setRadius(float r) { set(radius, r); }
    void setHeight(float h) { set(height, h); }
    void setDirection(int d) { set(direction, d); }
};

// A static triangle mesh from the engine's mesh library (the ground, ramps, the city).
class MeshCollider : public Collider {
public:
    std::string mesh;

    void setMesh(std::string name) { set(mesh, std::move(name)); }
};

struct JointSpring {
    float spring = wheel_tuning::kSpring;
    float damper = wheel_tuning::kDamper;
    // Where the spring pushes nothing, as a fraction of the travel from full extension; the
    // force is spring x (compression - targetPosition x travel) + damper x compression speed,
    // never pulling.
    float targetPosition = wheel_tuning::kTargetPosition;
};

// Grip as a function of slip: rises from (0, 0) to the extremum, falls to the asymptote, flat
// beyond. Force = value x normal load x stiffness.
struct WheelFrictionCurve {
    float extremumSlip = wheel_tuning::kForwardExtremumSlip;
    float extremumValue = wheel_tuning::kForwardExtremumValue;
    float asymptoteSlip = wheel_tuning::kForwardAsymptoteSlip;
    float asymptoteValue = wheel_tuning::kForwardAsymptoteValue;
    float stiffness = 1.0f;
};

struct WheelHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec3 forwardDir{0, 0, 1};
    Vec3 sidewaysDir{1, 0, 0};
    float force = 0;
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    // How far past its grip the tread slides: 0 while it grips (a rolling drive or brake
    // included), 1 at twice the slip of the friction curve's peak, as the tyre reads the slip.
    float slide = 0;
};

// A wheel on the rigid body found on this object or its nearest ancestor that has one. The
// suspension casts from the object's position along the body's down axis.
class WheelCollider final : public Component {
public:
    float mass = wheel_tuning::kMass;
    float radius = wheel_tuning::kRadius;
    float wheelDampingRate = wheel_tuning::kDampingRate;
    float suspensionDistance = wheel_tuning::kSuspensionDistance;
    Vec3 center{0, 0, 0};
    JointSpring suspensionSpring{};
    WheelFrictionCurve forwardFriction{wheel_tuning::kForwardExtremumSlip, wheel_tuning::kForwardExtremumValue,
                                       wheel_tuning::kForwardAsymptoteSlip, wheel_tuning::kForwardAsymptoteValue, 1.0f};
    WheelFrictionCurve sidewaysFriction{wheel_tuning::kSidewaysExtremumSlip, wheel_tuning::kSidewaysExtremumValue,
                                        wheel_tuning::kSidewaysAsymptoteSlip, wheel_tuning::kSidewaysAsymptoteValue, 1.0f};
    // Torques are in the body's torque units (see WheelModel); positive motor
    // torque drives forwards.
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0;  // degrees about the body's up axis; positive turns right

    float rpm() const { return state.rpm; }
    bool isGrounded() const { return state.grounded; }
    bool getGroundHit(WheelHit& hit) const {
        if (!state.grounded) return false;
        hit = state.hit;
        return true;
    }

    // Written by the physics system after each step.
    struct State {
        float rpm = 0;
        bool grounded = false;
        WheelHit hit{};
        float compression = 0;  // metres of travel used
        float spinAngle = 0;    // degrees, for drawing
    } state;
};

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    // The object that carries the hit collider's rigid body, else the collider's own object.
    GameObject* object = nullptr;
};

// The nearest solid collider along the ray (trigger volumes are passed through unless asked
// for, and so is the rigid body on `passThrough`, if any). False when nothing is hit or the
// engine runs without physics.
bool raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
             bool hitTriggers = false, const GameObject* passThrough = nullptr);

// A ball of `radius` swept along the ray: the first solid collider it touches, with `distance`
// how far its centre got. Thin things that rays pass beside are met too. Triggers and the rigid
// body on `passThrough` are passed through; what the ball overlaps where it starts is not met.
bool sphereCast(Engine& engine, Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                const GameObject* passThrough = nullptr);

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
    float maxDistance = 0;
};
// Each ray as raycast() casts it (solid colliders only, passing the rigid body on `passThrough`
// by), found[i] and hits[i] the same, with one walk of the world's bounding volumes for several
// rays instead of one walk each.
void raycastAll(Engine& engine, const Ray* rays, std::size_t count, RaycastHit* hits, bool* found,
                const GameObject* passThrough = nullptr);

}  // namespace bc

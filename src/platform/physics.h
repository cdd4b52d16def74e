#pragma once
// Rigid bodies, colliders and wheel colliders. The engine's physics system (Bullet, plus our
// own wheel model on its casts) implements them; game code sees only these interfaces.
#include <cstdint>
#include <string>

#include "platform/object.h"

namespace bc {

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

class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;
};

class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z
};

// A static triangle mesh from the engine's mesh library (the ground, ramps, the city).
class MeshCollider : public Collider {
public:
    std::string mesh;
};

struct JointSpring {
    float spring = 35000.0f;
    float damper = 4500.0f;
    float targetPosition = 0.5f;  // rest point as a fraction of the travel from full extension
};

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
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
};

// A wheel on the rigid body found on this object or its nearest ancestor that has one. The
// suspension casts from the object's position along the body's down axis.
class WheelCollider : public Component {
public:
    float mass = 20.0f;
    float radius = 0.5f;
    float wheelDampingRate = 0.25f;
    float suspensionDistance = 0.3f;
    Vec3 center{0, 0, 0};
    JointSpring suspensionSpring{};
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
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

}  // namespace bc

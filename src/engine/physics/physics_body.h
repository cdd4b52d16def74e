#pragma once
// The engine's rigid body: the scene fields of "RigidBody" and the calls game code makes,
// carried out on the Bullet body that the physics system keeps for it.
#include "platform/physics.h"

namespace bc {

namespace detail {
struct BodyRec;
}

// A vector that remembers whether the scene gave it.
struct OptionalVec3 {
    Vec3 value{0, 0, 0};
    bool set = false;
};

class PhysicsBody final : public RigidBody {
public:
    // Scene fields (named without the underscore).
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = kFreezeNone;
    OptionalVec3 centerOfMass_;  // automatic (the body object's origin) unless set
    OptionalVec3 inertia_;       // about the body's own axes; from its colliders unless set
    WheelModel wheelModel_;      // for the wheels on this body

    float mass() const override { return mass_; }
    void setMass(float m) override { tell(mass_, m); }
    Vec3 velocity() const override;
    void setVelocity(Vec3 v) override;
    Vec3 angularVelocity() const override;
    void setAngularVelocity(Vec3 w) override;
    float drag() const override { return drag_; }
    void setDrag(float d) override { drag_ = d; }
    float angularDrag() const override { return angularDrag_; }
    void setAngularDrag(float d) override { angularDrag_ = d; }
    std::uint32_t constraints() const override { return static_cast<std::uint32_t>(constraints_); }
    void setConstraints(std::uint32_t c) override { tell(constraints_, static_cast<int>(c)); }
    Vec3 centerOfMass() const override { return centerOfMass_.value; }
    void setCenterOfMass(Vec3 c) override {
        centerOfMass_.set = true;
        tell(centerOfMass_.value, c);
    }
    bool isKinematic() const override { return isKinematic_; }
    void setKinematic(bool k) override { tell(isKinematic_, k); }
    bool useGravity() const override { return useGravity_; }
    void setUseGravity(bool g) override { tell(useGravity_, g); }
    void addForce(Vec3 force) override;
    void addForceAtPosition(Vec3 force, Vec3 worldPoint) override;
    Vec3 position() const override;
    Quat rotation() const override;
    void moveRotation(Quat q) override;
    void movePosition(Vec3 p) override;

    // Kept by the physics system.
    detail::BodyRec* rec_ = nullptr;
    Vec3 force_{0, 0, 0}, torque_{0, 0, 0};  // world, about the centre of mass, for the next step
    Vec3 velocity_{0, 0, 0}, angularVelocity_{0, 0, 0};  // until the body exists

private:
    // A change of a field the physics follows is told to it; drag is read at every step.
    template <class T>
    void tell(T& field, T value) {
        if (field == value) return;
        field = value;
        changed();
    }
};

}  // namespace bc

/*
 * Implements the rigid body interface with no simulation behind it. Setters fill plain fields that
 * the getters return, and forces are collected without being integrated, so a push does not change
 * the velocity. Position and rotation have no copy here: they are read from and written to the
 * object's transform at once.
 */
#pragma once
// A stand-in for the physics system's rigid body: it keeps what game code writes and moves only
// when the test says so.
#include <cstdint>
#include <vector>

#include "platform/physics.h"

namespace bc::test {

struct FakeBody : RigidBody {
    float mass_ = 250, drag_ = 0, angularDrag_ = 0.05f;
    Vec3 velocity_{0, 0, 0}, angularVelocity_{0, 0, 0}, centerOfMass_{0, 0, 0};
    std::uint32_t constraints_ = 0;
    bool kinematic_ = false, gravity_ = true;
    // In call order, from both force methods; nothing here empties it, so a test that wants one
    // frame's forces must clear it first.
    std::vector<Vec3> forces;
    int rotationMoves = 0;

    float mass() const override { return mass_; }
    void setMass(float m) override { mass_ = m; }
    Vec3 velocity() const override { return velocity_; }
    void setVelocity(Vec3 v) override { velocity_ = v; }
    Vec3 angularVelocity() const override { return angularVelocity_; }
    void setAngularVelocity(Vec3 w) override { angularVelocity_ = w; }
    float drag() const override { return drag_; }
    void setDrag(float d) override { drag_ = d; }
    float angularDrag() const override { return angularDrag_; }
    void setAngularDrag(float d) override { angularDrag_ = d; }
    std::uint32_t constraints() const override { return constraints_; }
    void setConstraints(std::uint32_t c) override { constraints_ = c; }
    Vec3 centerOfMass() const override { return centerOfMass_; }
    void setCenterOfMass(Vec3 c) override { centerOfMass_ = c; }
    bool isKinematic() const override { return kinematic_; }
    void setKinematic(bool k) override { kinematic_ = k; }
    bool useGravity() const override { return gravity_; }
    void setUseGravity(bool g) override { gravity_ = g; }
    void addForce(Vec3 f) override { forces.push_back(f); }
    // The point is dropped, so a test cannot tell this call from a plain addForce.
    void addForceAtPosition(Vec3 f, Vec3) override { forces.push_back(f); }
    Vec3 position() const override { return gameObject().transform().position(); }
    Quat rotation() const override { return gameObject().transform().rotation(); }
    void moveRotation(Quat q) override {
        // Counts calls, even those that leave the rotation as it was; movePosition has no such
        // count.
        ++rotationMoves;
        gameObject().transform().setRotation(q);
    }
    void movePosition(Vec3 p) override { gameObject().transform().setPosition(p); }
};

}  // namespace bc::test

// The engine's rigid body: calls made before the body exists keep their values for it.
#include "engine/physics/physics_body.h"

#include "engine/physics/physics_impl.h"

namespace bc {

Vec3 PhysicsBody::velocity() const { return rec_ ? gv(rec_->rb->getLinearVelocity()) : velocity_; }

void PhysicsBody::setVelocity(Vec3 v) {
    if (rec_ && !rec_->kinematic) rec_->rb->setLinearVelocity(bt(v));
    else velocity_ = v;
}

Vec3 PhysicsBody::angularVelocity() const { return rec_ ? gv(rec_->rb->getAngularVelocity()) : angularVelocity_; }

void PhysicsBody::setAngularVelocity(Vec3 w) {
    if (rec_ && !rec_->kinematic) rec_->rb->setAngularVelocity(bt(w));
    else angularVelocity_ = w;
}

// Forces add up here rather than going to Bullet at once; a kinematic body drops them.
void PhysicsBody::addForce(Vec3 force) {
    if (!isKinematic_) force_ += force;
}

void PhysicsBody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
    if (isKinematic_) return;
    // Without a Bullet body the centre of mass is worked out from the transform.
    const Vec3 com = rec_ ? gv(rec_->rb->getCenterOfMassPosition())
                          : gameObject().transform().position() + gameObject().transform().rotation() * centerOfMass_.value;
    force_ += force;
    // The arm from the centre crossed with the force: 10 N along y applied 2 m out on x gives a
    // torque of 20 about z.
    torque_ += glm::cross(worldPoint - com, force);
}

Vec3 PhysicsBody::position() const { return rec_ ? rec_->objectPosition() : gameObject().transform().position(); }

Quat PhysicsBody::rotation() const { return rec_ ? rec_->objectRotation() : gameObject().transform().rotation(); }

// The object's origin stays put, so a centre of mass away from it swings round to a new place.
void PhysicsBody::moveRotation(Quat q) {
    q = glm::normalize(q);
    if (!rec_ || rec_->kinematic) {  // a kinematic body follows its transform at the next step
        gameObject().transform().setRotation(q);
        return;
    }
    const btTransform t = rec_->centreFor(rec_->objectPosition(), q);
    rec_->rb->setWorldTransform(t);
    // Set as well, or Bullet's interpolated pose would still start from the old one.
    rec_->rb->setInterpolationWorldTransform(t);
    // The world inertia depends on the rotation; movePosition has no need of this.
    rec_->rb->updateInertiaTensor();
    gameObject().transform().setRotation(q);
    // Read after setRotation, so that it matches the transform as just written.
    rec_->version = gameObject().transform().version();
}

// A jump: velocity is kept and nothing on the way is tested for collision.
void PhysicsBody::movePosition(Vec3 p) {
    if (!rec_ || rec_->kinematic) {
        gameObject().transform().setPosition(p);
        return;
    }
    const btTransform t = rec_->centreFor(p, rec_->objectRotation());
    rec_->rb->setWorldTransform(t);
    rec_->rb->setInterpolationWorldTransform(t);
    gameObject().transform().setPosition(p);
    rec_->version = gameObject().transform().version();
}

}  // namespace bc

// The Bullet world and one step of it: forces and drag before, poses back to the objects after.
#include "engine/physics/physics_impl.h"

#include <algorithm>

#include "engine/physics/bullet_block_pool.h"

namespace bc {

PhysicsSystem::Impl::Impl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Statics are placed by hand when they move; only moving bodies need their bounds each step.
    world.setForceUpdateAllAabbs(false);
    for (auto* list : {&touching, &inside, &stepTouch, &stepIn, &newTouch, &newIn}) list->reserve(64);
    dirty.reserve(64);
}

void PhysicsSystem::Impl::clear() {
    unfollowAll();
    forgetDirty();
    for (auto& c : colliders) removeStandalone(*c);
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->rb.get());
        if (b->comp) b->comp->rec_ = nullptr;
    }
    wheels.clear();
    colliders.clear();
    bodies.clear();
    colliderOf.clear();
    wheelOf.clear();
    touching.clear();
    inside.clear();
    topologyDirty = true;
}

void PhysicsSystem::Impl::preStep(BodyRec& b) {
    PhysicsBody& comp = *b.comp;
    btRigidBody& rb = *b.rb;
    if (b.kinematic || !b.inWorld) {
        comp.force_ = comp.torque_ = Vec3(0);
        return;
    }
    btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
    const int c = b.constraints;
    if (c & kFreezeRotation) {
        const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
        btVector3 local = basis.transpose() * w;
        if (c & kFreezeRotationX) local.setX(0);
        if (c & kFreezeRotationY) local.setY(0);
        if (c & kFreezeRotationZ) local.setZ(0);
        w = basis * local;
    }
    v *= rb.getLinearFactor();
    // Drag as a game engine applies it: stable for any value, unlike Bullet's (1 - d)^dt.
    v /= 1 + std::max(comp.drag_, 0.0f) * dt;
    w /= 1 + std::max(comp.angularDrag_, 0.0f) * dt;
    rb.setLinearVelocity(v);
    rb.setAngularVelocity(w);
    if (comp.force_ != Vec3(0)) rb.applyCentralForce(bt(comp.force_));
    if (comp.torque_ != Vec3(0)) rb.applyTorque(bt(comp.torque_));
    comp.force_ = comp.torque_ = Vec3(0);
}

void PhysicsSystem::Impl::writeBack() {
    writingBack = true;
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.inWorld || b.kinematic) continue;
        b.obj->transform().setPositionAndRotation(b.objectPosition(), b.objectRotation());
    }
    for (auto& up : bodies) up->version = up->obj->transform().version();
    writingBack = false;
}

void PhysicsSystem::Impl::step(float stepDt) {
    dt = stepDt;
    sync();
    for (auto& b : bodies) preStep(*b);
    for (auto& b : bodies) stepWheels(*b);
    // One engine step is one Bullet step: no substeps, no interpolation.
    world.stepSimulation(stepDt, 0, stepDt);
    writeBack();
    reportContacts();
}

// ---- PhysicsSystem ----

PhysicsSystem::PhysicsSystem() {
    physics::useBulletBlockPool();
    impl_ = std::make_unique<Impl>();
}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::physicsStep(Engine& engine, float dt) {
    impl_->engine = &engine;
    impl_->step(dt);
}

void PhysicsSystem::followChanges(Engine& engine) {
    impl_->engine = &engine;
    impl_->sync();
}

void PhysicsSystem::sceneLoaded(Engine& engine) {
    impl_->engine = &engine;
    impl_->topologyDirty = true;
    impl_->sync();
}

void PhysicsSystem::sceneUnloading(Engine& engine) {
    impl_->engine = &engine;
    impl_->clear();
}

void PhysicsSystem::componentAdded(Engine& engine, Component& c) {
    impl_->engine = &engine;
    if (dynamic_cast<RigidBody*>(&c) || dynamic_cast<Collider*>(&c) || dynamic_cast<WheelCollider*>(&c))
        impl_->topologyDirty = true;
}

void PhysicsSystem::componentChanged(Engine& engine, Component& c) {
    impl_->engine = &engine;
    impl_->componentChanged(c);
}

void PhysicsSystem::activeChanged(Engine& engine, GameObject& o) {
    impl_->engine = &engine;
    impl_->activeChanged(o);
}

void PhysicsSystem::reparented(Engine& engine, GameObject& o) {
    impl_->engine = &engine;
    impl_->reparentedObject(o);
}

void PhysicsSystem::objectDestroyed(Engine& engine, GameObject& o) {
    impl_->engine = &engine;
    impl_->forget(o);
}

std::size_t PhysicsSystem::bodyCount() const {
    std::size_t n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

std::size_t PhysicsSystem::staticColliderCount() const {
    std::size_t n = 0;
    for (auto& c : impl_->colliders) n += c->inWorld ? 1 : 0;
    return n;
}

btDiscreteDynamicsWorld& PhysicsSystem::world() { return impl_->world; }

}  // namespace bc

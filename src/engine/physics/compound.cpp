// A body's compound shape, mass and inertia, and its place in the Bullet world.
#include "engine/physics/physics_impl.h"

#include <algorithm>

namespace bc {

// Inertia given by the scene wins, then that of the child shapes, then the cube's: 12 kg gives 2
// on each axis. Bullet reads a zero as infinite inertia.
btVector3 PhysicsSystem::Impl::inertiaFor(const BodyRec& b, float mass) {
    btVector3 inertia(mass / 6, mass / 6, mass / 6);  // a 1 m cube when it has no collider
    if (b.comp->inertia_.set) inertia = bt(b.comp->inertia_.value);
    else if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
    const int c = b.comp->constraints_;
    // Frozen turning is in the body's own frame: no torque turns it about those axes.
    if (c & kFreezeRotationX) inertia.setX(0);
    if (c & kFreezeRotationY) inertia.setY(0);
    if (c & kFreezeRotationZ) inertia.setZ(0);
    return inertia;
}

void PhysicsSystem::Impl::applyMassProps(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    const PhysicsBody& comp = *b.comp;
    // addBody and moveCentreOfMass go by the copied kinematic flag, so it has to be current before
    // either runs.
    b.kinematic = comp.isKinematic_;
    b.mass = comp.mass_;
    b.constraints = comp.constraints_;
    b.gravity = comp.useGravity_;
    if (b.kinematic) {
        rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() &
                             ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        // Bullet takes a mass of 0 for a static body, so zero and negative masses are raised to a
        // tiny one.
        const float m = std::max(comp.mass_, 1e-4f);
        rb.setMassProps(m, inertiaFor(b, m));
    }
    const int c = b.constraints;
    rb.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    // Without this flag, adding the body to the world would give it the world's gravity again.
    // setFlags replaces the whole set of flags.
    rb.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
    // setMassProps stores the inertia in the body's own axes; this turns it to the world's for the
    // current rotation.
    rb.updateInertiaTensor();
    btScalar friction = 0, bounce = 0;
    for (ColliderRec* ch : b.children) friction += ch->key.friction, bounce += ch->key.bounciness;
    // The colliders' values are averaged: 0.4 and 0.8 give a friction of 0.6. Counting at least 1
    // avoids dividing by zero when there are none.
    const auto n = static_cast<btScalar>(std::max<std::size_t>(b.children.size(), 1));
    rb.setFriction(b.children.empty() ? 0.6f : friction / n);
    rb.setRestitution(bounce / n);
}

// Bullet takes the group and mask when the body is added, so a change of kinematic state or a
// first collider takes effect only after removal and a new addBody. A body with no shapes gets
// mask 0: it moves but hits nothing.
void PhysicsSystem::Impl::addBody(BodyRec& b) {
    const bool empty = b.compound->getNumChildShapes() == 0;
    const int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    const int mask = empty ? 0 : b.kinematic ? kMaskKinematic : kMaskDynamic;
    world.addRigidBody(b.rb.get(), group, mask);
    b.rb->setActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void PhysicsSystem::Impl::removeBody(BodyRec& b) {
    if (b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

// Gathers local transforms from the collider's object up to, but not including, the body's, then
// applies the body's world scale outermost: a child at (1, 0, 0) under a body scaled by 2 lands at
// (2, 0, 0). Rotation is multiplied up separately, so that scale never enters it. For a collider
// on the body's own object the loop does nothing.
btTransform PhysicsSystem::Impl::relativePose(const ColliderRec& c, const BodyRec& b) const {
    Mat4 m(1.0f);
    Quat q{1, 0, 0, 0};
    for (const GameObject* o = c.obj; o && o != b.obj; o = o->transform().parent()) {
        m = localMatrix(o->transform()) * m;
        q = o->transform().localRotation() * q;
    }
    m = glm::scale(Mat4(1.0f), lossyScale(*b.obj)) * m;
    const Vec3 centre = c.key.type == ShapeType::Mesh ? Vec3(0) : c.key.center;
    return btTransform(bt(q), bt(Vec3(m * glm::vec4(centre, 1.0f))));
}

// Leaves the body out of the world, so addBody must follow. Pose and velocity are read before the
// shapes and centre of mass change, and put back at the end about the new centre.
void PhysicsSystem::Impl::rebuildCompound(BodyRec& b) {
    const Vec3 pos = b.objectPosition();
    const Quat rot = b.objectRotation();
    const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
    removeBody(b);
    // Frees the old compound while the Bullet body still points to it; nothing may use that shape
    // until setCollisionShape below.
    b.compound = std::make_unique<btCompoundShape>();
    for (ColliderRec* c : b.children) c->inCompound = false;
    b.children.clear();
    b.com = b.comp->centerOfMass_.value;
    b.scale = lossyScale(*b.obj);
    // Bullet puts a body's origin at its centre of mass, so children move the other way: with the
    // centre at (0, -0.5, 0), a child at (0, 1, 0) goes to (0, 1.5, 0).
    const btTransform shift(btQuaternion::getIdentity(), bt(-b.com));
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        if (c.body != &b || c.comp->isTrigger || !c.wanted) continue;
        c.scale = lossyScale(*c.obj);
        c.key = keyOf(c, true);
        c.keyValid = true;
        removeStandalone(c);
        c.standalone.reset();  // it holds the shape replaced here; made anew if the collider leaves
        c.shape = makeShape(c.key);
        if (!c.shape) continue;
        c.rel = relativePose(c, b);
        b.compound->addChildShape(shift * c.rel, c.shape.get());
        // Pushed in step with addChildShape: moveCentreOfMass uses one index for both lists.
        b.children.push_back(&c);
        c.inCompound = true;
    }
    b.rb->setCollisionShape(b.compound.get());
    // Needs the finished compound for the inertia and the children for friction.
    applyMassProps(b);
    b.rb->setCenterOfMassTransform(b.centreFor(pos, rot));
    b.rb->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : v);
    b.rb->setAngularVelocity(b.kinematic ? btVector3(0, 0, 0) : w);
    b.dirty = false;
}

void PhysicsSystem::Impl::moveCentreOfMass(BodyRec& b, Vec3 com) {
    const Vec3 pos = b.objectPosition();
    const Quat rot = b.objectRotation();
    const btVector3 w = b.rb->getAngularVelocity();
    // The new centre moves at its own speed when the body turns: spinning at 1 rad/s about z, a
    // shift of (1, 0, 0) adds (0, 1, 0). Must be worked out while b.com is still the old centre.
    const btVector3 v = b.rb->getLinearVelocity() + w.cross(bt(rot * (com - b.com)));
    b.com = com;
    const btTransform shift(btQuaternion::getIdentity(), bt(-com));
    // `false` puts off the bounds, which are then recalculated once for all children.
    for (int i = 0; i < static_cast<int>(b.children.size()); ++i)
        b.compound->updateChildTransform(i, shift * b.children[i]->rel, false);
    b.compound->recalculateLocalAabb();
    b.rb->setCenterOfMassTransform(b.centreFor(pos, rot));
    if (!b.kinematic) b.rb->setLinearVelocity(v);
}

}  // namespace bc

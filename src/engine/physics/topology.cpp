// The physics records matched to the live objects' components and grouped under their bodies,
// and what goes when an object is destroyed.
#include "engine/physics/physics_impl.h"

#include <algorithm>

namespace bc {

// Keeps a record for each collider, body and wheel component of the engine's objects and ties
// colliders and wheels to the nearest body at or above them. rebuildTopology sets the old records
// aside, claims back those whose components are still there and makes new ones for the rest. It
// leaves everything out of the world, and the polls that follow it in sync put back what is
// wanted. forget drops one object's records at once and leaves the regrouping to the next sync.
// Records point at each other with raw pointers, so these must be cut before a record is freed.
void PhysicsSystem::Impl::removeStandalone(ColliderRec& c) {
    if (c.inWorld) world.removeCollisionObject(c.standalone.get());
    c.inWorld = false;
}

// Starts at the object itself, so a collider beside a body belongs to that body. A body component
// without a record is passed over and the search goes on upwards.
BodyRec* PhysicsSystem::Impl::bodyFor(GameObject* o) {
    for (; o; o = o->transform().parent())
        if (auto* b = o->getComponent<PhysicsBody>(); b && b->rec_) return b->rec_;
    return nullptr;
}

void PhysicsSystem::Impl::rebuildTopology() {
    // Comes first because the dirty lists hold raw pointers to records that may go below. It also
    // marks all as dirty, so the next polls visit every record.
    forgetDirty();
    for (auto& c : colliders) removeStandalone(*c);
    spareColliders.take(colliders);
    // Every compound is rebuilt below; out of the world until then, none is looked at.
    oldOrder.clear();
    for (auto& b : bodies) {
        removeBody(*b);
        oldOrder.push_back(b.get());
    }
    spareBodies.take(bodies);
    spareWheels.take(wheels);
    colliderOf.clear();
    wheelOf.clear();

    for (GameObject* o : engine->objects()) {
        for (auto& up : o->components()) {
            Component* c = up.get();
            if (auto* b = dynamic_cast<PhysicsBody*>(c)) {
                // A component known before keeps its record, and with it the btRigidBody and its
                // velocities.
                std::unique_ptr<BodyRec> rec = spareBodies.claim(b);
                if (!rec) rec = createBody(*b, *o);
                // Both lists may point at records that are about to go. The wheels are linked
                // again below, and the dirty flag makes followBody rebuild the compound.
                rec->children.clear();
                rec->wheels.clear();
                rec->dirty = true;
                // The polls sort what was marked by this index, so it has to match the place in
                // the vector.
                rec->index = static_cast<std::uint32_t>(bodies.size());
                bodies.push_back(std::move(rec));
            } else if (auto* col = dynamic_cast<Collider*>(c)) {
                std::unique_ptr<ColliderRec> rec = spareColliders.claim(col);
                if (!rec) rec = makeColliderRec(*col, *o);
                // Serves as a version that matches no real one, so followCollider takes the
                // collider as moved and reads its scale again.
                rec->version = rec->chainVersion = ~0ull;
                rec->inCompound = false;
                rec->off = !col->enabled();
                rec->index = static_cast<std::uint32_t>(colliders.size());
                colliderOf.add(col, rec.get());
                colliders.push_back(std::move(rec));
            } else if (auto* w = dynamic_cast<WheelCollider*>(c)) {
                std::unique_ptr<WheelRec> rec = spareWheels.claim(w);
                if (!rec) rec = std::make_unique<WheelRec>(), rec->comp = w, rec->obj = o;
                rec->chainVersion = ~0ull;
                wheelOf.add(w, rec.get());
                wheels.push_back(std::move(rec));
            }
        }
    }
    // Bodies whose components are gone, in their old order: Bullet's own order depends on it.
    for (BodyRec* b : oldOrder)
        if (BodyRec* gone = spareBodies.unclaimed(b->comp)) destroyBody(*gone);
    spareBodies.clear();
    spareColliders.clear();
    spareWheels.clear();
    colliderOf.seal();
    wheelOf.seal();
    // Has to wait until the loop over the objects is done: a parent's body may come later in the
    // list than its child's collider, and bodyFor sees only bodies that have a record.
    for (auto& c : colliders) c->body = bodyFor(c->obj);
    for (auto& w : wheels) {
        w->body = bodyFor(w->obj);
        if (w->body) w->body->wheels.push_back(w.get());
    }
    // Needs the body links just made, since the followers of a compound part stop below its body's
    // object.
    rebuildFollows();
    topologyDirty = false;
}

// The type found here is what lets keyOf and keyHolds use static_cast on the component later.
std::unique_ptr<ColliderRec> PhysicsSystem::Impl::makeColliderRec(Collider& col, GameObject& o) {
    auto rec = std::make_unique<ColliderRec>();
    rec->comp = &col;
    rec->obj = &o;
    if (dynamic_cast<BoxCollider*>(&col)) rec->type = ShapeType::Box;
    else if (dynamic_cast<SphereCollider*>(&col)) rec->type = ShapeType::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(&col)) rec->type = ShapeType::Capsule;
    else if (dynamic_cast<MeshCollider*>(&col)) rec->type = ShapeType::Mesh;
    else rec->type = ShapeType::Plain;  // a Collider of no known shape collides as a unit box
    return rec;
}

std::unique_ptr<BodyRec> PhysicsSystem::Impl::createBody(PhysicsBody& comp, GameObject& o) {
    auto rec = std::make_unique<BodyRec>();
    rec->comp = &comp;
    rec->obj = &o;
    rec->compound = std::make_unique<btCompoundShape>();
    // The compound is still empty. There is no motion state, so poses pass between object and body
    // by explicit calls.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rec->compound.get(), btVector3(1, 1, 1));
    rec->rb = std::make_unique<btRigidBody>(info);
    rec->rb->setUserIndex(kSideBody);
    rec->rb->setUserPointer(rec.get());
    rec->rb->setActivationState(DISABLE_DEACTIVATION);
    rec->rb->setDamping(0, 0);  // drag is applied the way the game expects, see preStep
    rec->com = comp.centerOfMass_.value;
    rec->rb->setWorldTransform(rec->centreFor(o.transform().position(), o.transform().rotation()));
    // Bullet keeps a second pose for interpolation, which would otherwise stay at the origin where
    // the body was constructed.
    rec->rb->setInterpolationWorldTransform(rec->rb->getWorldTransform());
    // Picks up velocities held by the component, including those destroyBody saved there.
    rec->rb->setLinearVelocity(bt(comp.velocity_));
    rec->rb->setAngularVelocity(bt(comp.angularVelocity_));
    // Without this, followBody would take the starting pose for a move by game code.
    rec->version = o.transform().version();
    comp.rec_ = rec.get();
    return rec;
}

// Takes the body out of the world and hands its velocities back to the component, but doesn't free
// the record: that is left to the caller.
void PhysicsSystem::Impl::destroyBody(BodyRec& b) {
    if (b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
    if (b.comp) {
        b.comp->velocity_ = gv(b.rb->getLinearVelocity());
        b.comp->angularVelocity_ = gv(b.rb->getAngularVelocity());
        b.comp->rec_ = nullptr;
    }
}

void PhysicsSystem::Impl::forget(GameObject& o) {
    bool any = false;
    for (auto& up : o.components()) {
        const Component* c = up.get();
        // Records go below: none may stay on the lists of what to look at.
        if (!any && (colliderOf.find(c) || wheelOf.find(c) || dynamic_cast<const PhysicsBody*>(c))) {
            forgetDirty();
            // The transforms' followers point at records too, and poseWritten would reach them
            // through these.
            unfollowAll();
            followsDirty = true;
        }
        if (auto* b = dynamic_cast<const PhysicsBody*>(c); b && b->rec_) {
            BodyRec* rec = b->rec_;
            destroyBody(*rec);
            // Wheels and colliders are left without a body for now; the rebuild finds them the
            // next one up, if there is one.
            for (auto& w : wheels)
                if (w->body == rec) w->body = nullptr;
            for (auto& col : colliders)
                if (col->body == rec) col->body = nullptr;
            bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == rec; }),
                         bodies.end());
            any = true;
        } else if (ColliderRec* rec = colliderOf.find(c)) {
            // The world holds a raw pointer to the collision object, so it must be taken out
            // before the record is erased.
            removeStandalone(*rec);
            rec->wanted = false;
            // Its shape goes with it: take it out of any compound now, before Bullet looks again.
            for (auto& b2 : bodies) {
                auto& ch = b2->children;
                if (std::find(ch.begin(), ch.end(), rec) != ch.end()) {
                    rec->body = nullptr;
                    rebuildCompound(*b2);
                    // As in followBody, the body of an inactive object stays out of the world.
                    if (b2->obj->activeInHierarchy()) addBody(*b2);
                }
            }
            colliderOf.erase(c);
            colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == rec; }),
                            colliders.end());
            any = true;
        } else if (WheelRec* rec = wheelOf.find(c)) {
            // The body is null if it sat on this same object and was dropped earlier in the loop.
            if (rec->body) {
                auto& ws = rec->body->wheels;
                ws.erase(std::remove(ws.begin(), ws.end(), rec), ws.end());
            }
            wheelOf.erase(c);
            wheels.erase(std::remove_if(wheels.begin(), wheels.end(), [&](auto& p) { return p.get() == rec; }),
                         wheels.end());
            any = true;
        }
    }
    if (any) topologyDirty = true;
}

}  // namespace bc

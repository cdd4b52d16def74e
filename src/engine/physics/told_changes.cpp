// Following what game code changed and told: the colliders and the bodies it marked, each in
// their own order, and the objects whose poses they hang from.
#include "engine/physics/physics_impl.h"

#include <algorithm>
#include <functional>

namespace bc {

void PhysicsSystem::Impl::markDirty(ColliderRec& c) {
    if (c.queued) return;
    c.queued = true;
    dirty.push_back(&c);
}

void PhysicsSystem::Impl::markBody(BodyRec& b) {
    if (b.queued) return;
    b.queued = true;
    dirtyBodies.push_back(&b);
}

void PhysicsSystem::Impl::reshapeBody(BodyRec& b) {
    b.dirty = true;
    markBody(b);
}

void PhysicsSystem::Impl::forgetDirty() {
    for (ColliderRec* c : dirty) c->queued = false;
    dirty.clear();
    allDirty = true;
    for (BodyRec* b : dirtyBodies) b->queued = false;
    dirtyBodies.clear();
    allBodiesDirty = true;
}

void PhysicsSystem::Impl::poseWritten(std::uint32_t slot) {
    const Follow& f = follows[slot - 1];
    for (std::uint32_t i = f.first; i < f.first + f.count; ++i) {
        const Follower& who = followers[i];
        if (who.body) {
            if (!writingBack) markBody(*who.body);
            continue;
        }
        ColliderRec& c = *who.collider;
        // A part left out of its compound stays out while it is switched off, however it
        // moves (a wheel model spinning on its axle while the wheel collider stands for it).
        if (c.followsAsPart && c.off && !c.wanted) continue;
        markDirty(c);
    }
}

void PhysicsSystem::Impl::unfollowAll() {
    for (const Follow& f : follows) f.obj->transform().setFollower(nullptr, 0);
    follows.clear();
    followers.clear();
}

void PhysicsSystem::Impl::rebuildFollows() {
    unfollowAll();
    followScratch.clear();
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        // A part of a compound moves with its body: only the objects between them move it.
        c.followsAsPart = c.body && !c.comp->isTrigger;
        const GameObject* stop = c.followsAsPart ? c.body->obj : nullptr;
        for (GameObject* o = c.obj; o && o != stop; o = o->transform().parent()) followScratch.push_back({o, {&c, nullptr}});
    }
    for (auto& up : bodies)
        for (GameObject* o = up->obj; o; o = o->transform().parent()) followScratch.push_back({o, {nullptr, up.get()}});
    // Grouped by object; the order within and between groups matters to nobody, since the
    // colliders and bodies told of are looked at in their own order.
    std::stable_sort(followScratch.begin(), followScratch.end(),
                     [](const auto& a, const auto& b) { return std::less<const GameObject*>()(a.first, b.first); });
    for (const auto& [o, who] : followScratch) {
        if (follows.empty() || follows.back().obj != o)
            follows.push_back({o, static_cast<std::uint32_t>(followers.size()), 0});
        followers.push_back(who);
        ++follows.back().count;
    }
    for (std::size_t i = 0; i < follows.size(); ++i)
        follows[i].obj->transform().setFollower(this, static_cast<std::uint32_t>(i + 1));
    followsDirty = false;
}

void PhysicsSystem::Impl::markTree(const GameObject& o) {
    for (auto& up : o.components()) {
        if (ColliderRec* c = colliderOf.find(up.get())) markDirty(*c);
        else if (auto* b = dynamic_cast<const PhysicsBody*>(up.get()); b && b->rec_) markBody(*b->rec_);
    }
    for (const GameObject* ch : o.transform().children()) markTree(*ch);
}

void PhysicsSystem::Impl::componentChanged(const Component& comp) {
    if (topologyDirty) return;
    ColliderRec* c = colliderOf.find(&comp);
    if (!c) {
        if (auto* b = dynamic_cast<const PhysicsBody*>(&comp); b && b->rec_) markBody(*b->rec_);
        return;
    }
    c->off = !comp.enabled();
    markDirty(*c);
    // A part of a compound that turns into a volume follows its body too, and back.
    if ((c->body && !c->comp->isTrigger) != c->followsAsPart) followsDirty = true;
}

void PhysicsSystem::Impl::activeChanged(const GameObject& o) {
    if (!topologyDirty) markTree(o);
}

void PhysicsSystem::Impl::reparentedObject(const GameObject& o) {
    reparented = true;
    followsDirty = true;
    if (!topologyDirty) markTree(o);
}

void PhysicsSystem::Impl::pollColliders() {
    // Only a change of parents can put a collider under another body.
    const bool parentsChanged = reparented;
    reparented = false;
    if (followsDirty) rebuildFollows();
    if (allDirty) {
        for (auto& up : colliders) followCollider(*up, parentsChanged);
    } else {
        std::sort(dirty.begin(), dirty.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->index < b->index; });
        for (ColliderRec* c : dirty) followCollider(*c, parentsChanged);
    }
    for (ColliderRec* c : dirty) c->queued = false;
    dirty.clear();
    allDirty = false;
}

void PhysicsSystem::Impl::followCollider(ColliderRec& c, bool reparented) {
    // A switched-off part of a compound, told of for anything but a change of parents.
    if (c.body && !c.comp->isTrigger && !c.wanted && !c.comp->enabled() && !reparented) return;
    const GameObject::HierarchyState h = c.obj->hierarchyState();
    const std::uint64_t v = h.poseVersion;
    const bool wanted = c.comp->enabled() && h.active;
    // Told of, but nothing that makes its shape or pose changed.
    if (wanted && c.inWorld && !c.body && v == c.version && keyHolds(c, false)) return;
    if (c.body && !c.comp->isTrigger) {
        removeStandalone(c);
        const std::uint64_t chain = v - c.body->obj->transform().version();
        if (chain != c.chainVersion) {
            c.scale = lossyScale(*c.obj);
            if (reparented && bodyFor(c.obj) != c.body) topologyDirty = true;
        }
        // A part left out of the compound (a disabled wheel model riding on its axle)
        // may move every step without the compound being rebuilt for it.
        const bool reshaped = chain != c.chainVersion || !keyHolds(c, true);
        if (wanted != c.wanted || (wanted && reshaped)) {
            c.wanted = wanted;
            c.chainVersion = chain;
            c.key = keyOf(c, true);
            c.keyValid = true;
            reshapeBody(*c.body);
        }
        return;
    }
    c.wanted = wanted;
    if (c.inCompound && c.body) reshapeBody(*c.body);  // it became a trigger volume
    if (!wanted) {
        removeStandalone(c);
        return;
    }
    const bool moved = v != c.version;
    if (moved) {
        c.scale = lossyScale(*c.obj);
        if (reparented && !c.body && bodyFor(c.obj)) topologyDirty = true;
    }
    if (!keyHolds(c, false) || (c.shape && !c.standalone)) {
        removeStandalone(c);
        const ShapeKey key = keyOf(c, false);
        c.key = key;
        c.keyValid = true;
        c.shape = makeShape(key);
        c.standalone.reset();
        if (!c.shape) return;
        c.standalone = std::make_unique<btCollisionObject>();
        c.standalone->setCollisionShape(c.shape.get());
        c.standalone->setUserIndex(key.trigger ? kSideTrigger : kSideStatic);
        c.standalone->setUserPointer(&c);
        c.standalone->setFriction(key.friction);
        c.standalone->setRestitution(key.bounciness);
        c.standalone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                        (key.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        c.standalone->setWorldTransform(standalonePose(c));
        c.version = v;
    } else if (moved && c.standalone) {
        c.standalone->setWorldTransform(standalonePose(c));
        if (c.inWorld) world.updateSingleAabb(c.standalone.get());
        c.version = v;
    }
    if (!c.standalone) return;
    if (!c.inWorld) {
        const bool trig = c.key.trigger;
        world.addCollisionObject(c.standalone.get(), trig ? kGroupTrigger : kGroupStatic,
                                 trig ? kMaskTrigger : kMaskStatic);
        c.standalone->setActivationState(ISLAND_SLEEPING);
        c.inWorld = true;
    }
}

void PhysicsSystem::Impl::pollBodies() {
    if (allBodiesDirty) {
        for (auto& up : bodies) followBody(*up);
    } else {
        std::sort(dirtyBodies.begin(), dirtyBodies.end(), [](const BodyRec* a, const BodyRec* b) { return a->index < b->index; });
        for (BodyRec* b : dirtyBodies) followBody(*b);
    }
    for (BodyRec* b : dirtyBodies) b->queued = false;
    dirtyBodies.clear();
    allBodiesDirty = false;
}

void PhysicsSystem::Impl::followBody(BodyRec& b) {
    const PhysicsBody& comp = *b.comp;
    const bool wanted = b.obj->activeInHierarchy();
    const std::uint64_t v = b.obj->transform().version();
    const bool moved = v != b.version;
    if (moved && lossyScale(*b.obj) != b.scale) b.dirty = true;
    if (moved) {
        // Moved by game code: a teleport for a dynamic body, the next target for a kinematic one.
        const btTransform t = b.centreFor(b.obj->transform().position(), b.obj->transform().rotation());
        b.rb->setWorldTransform(t);
        if (!b.kinematic) b.rb->setInterpolationWorldTransform(t);
        b.version = v;
    }
    if (b.dirty) {
        rebuildCompound(b);
    } else {
        if (comp.isKinematic_ != b.kinematic) {
            const bool was = b.inWorld;
            removeBody(b);
            applyMassProps(b);
            if (was) addBody(b);
        } else if (comp.mass_ != b.mass || comp.constraints_ != b.constraints || comp.useGravity_ != b.gravity) {
            applyMassProps(b);
        }
        if (comp.centerOfMass_.value != b.com) moveCentreOfMass(b, comp.centerOfMass_.value);
    }
    if (wanted && !b.inWorld) addBody(b);
    if (!wanted && b.inWorld) removeBody(b);
}

void PhysicsSystem::Impl::sync() {
    if (topologyDirty) rebuildTopology();
    pollColliders();
    if (topologyDirty) {  // a collider changed parents
        rebuildTopology();
        pollColliders();
    }
    pollBodies();
}

}  // namespace bc

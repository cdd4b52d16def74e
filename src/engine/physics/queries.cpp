// Ray and ball casts into the world, and the collider and object a hit stands for.
#include "engine/physics/physics_impl.h"

#include "engine/physics/ray_query.h"

namespace bc {
namespace {

// The first solid collider a swept ball touches, passing triggers and one body by.
struct SweepQuery : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* skip = nullptr;
    int child = -1;

    SweepQuery(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == skip || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

}  // namespace

Collider* PhysicsSystem::Impl::colliderOfHit(const btCollisionObject* o, int child) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kSideBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (child >= 0 && child < static_cast<int>(b->children.size())) return b->children[child]->comp;
        return b->children.empty() ? nullptr : b->children.front()->comp;
    }
    return static_cast<ColliderRec*>(o->getUserPointer())->comp;
}

GameObject* PhysicsSystem::Impl::objectOfHit(const btCollisionObject* o) const {
    if (o->getUserIndex() == kSideBody) return static_cast<BodyRec*>(o->getUserPointer())->obj;
    return static_cast<ColliderRec*>(o->getUserPointer())->obj;
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
                            const GameObject* passThrough) {
    if (impl_->engine && impl_->topologyDirty) impl_->sync();
    const float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance > 0)) return false;
    const Vec3 d = direction / len;
    const btVector3 a = bt(origin), z = bt(origin + d * maxDistance);
    RayQuery ray(a, z);
    ray.triggers = hitTriggers;
    if (passThrough)
        if (auto* b = passThrough->getComponent<PhysicsBody>(); b && b->rec_) ray.skip = b->rec_->rb.get();
    impl_->world.rayTest(a, z, ray);
    ray.finish();
    if (!ray.hasHit()) return false;
    hit.point = gv(ray.m_hitPointWorld);
    const btVector3 n = ray.m_hitNormalWorld;
    hit.normal = n.length2() > 1e-12f ? gv(n.normalized()) : -d;
    hit.distance = ray.m_closestHitFraction * maxDistance;
    hit.collider = impl_->colliderOfHit(ray.m_collisionObject, ray.child);
    hit.object = impl_->objectOfHit(ray.m_collisionObject);
    return true;
}

bool PhysicsSystem::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                               const GameObject* passThrough) {
    if (impl_->engine && impl_->topologyDirty) impl_->sync();
    const float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance > 0) || !(radius > 0)) return false;
    const Vec3 d = direction / len;
    const btVector3 a = bt(origin), z = bt(origin + d * maxDistance);
    SweepQuery sweep(a, z);
    if (passThrough)
        if (auto* b = passThrough->getComponent<PhysicsBody>(); b && b->rec_) sweep.skip = b->rec_->rb.get();
    const btSphereShape ball(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(a);
    to.setOrigin(z);
    impl_->world.convexSweepTest(&ball, from, to, sweep);
    if (!sweep.hasHit()) return false;
    hit.point = gv(sweep.m_hitPointWorld);
    const btVector3 n = sweep.m_hitNormalWorld;
    hit.normal = n.length2() > 1e-12f ? gv(n.normalized()) : -d;
    hit.distance = sweep.m_closestHitFraction * maxDistance;
    hit.collider = impl_->colliderOfHit(sweep.m_hitCollisionObject, sweep.child);
    hit.object = impl_->objectOfHit(sweep.m_hitCollisionObject);
    return true;
}

bool sphereCast(Engine& engine, Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                const GameObject* passThrough) {
    auto* p = engine.system<PhysicsSystem>();
    return p && p->sphereCast(origin, radius, direction, maxDistance, hit, passThrough);
}

bool raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
             const GameObject* passThrough) {
    auto* p = engine.system<PhysicsSystem>();
    return p && p->raycast(origin, direction, maxDistance, hit, hitTriggers, passThrough);
}

}  // namespace bc

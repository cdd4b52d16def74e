#pragma once
// The ray cast that wheels and game code use. Private to the physics folder.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace bc::detail {

// The closest hit along a segment. Boxes are met exactly here: Bullet's iterative ray test
// against convex shapes drifts by centimetres on a large box, which a suspension feels.
struct RayQuery : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* skip = nullptr;
    bool triggers = false;
    int child = -1;
    mutable btScalar boxFraction = 1;
    mutable const btCollisionObject* boxObject = nullptr;
    mutable btVector3 boxNormal{0, 1, 0};

    RayQuery(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == skip) return false;
        if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
        testBox(*o);
        return false;
    }
    void testBox(const btCollisionObject& o) const {
        const auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
        const btVector3 h = box->getHalfExtentsWithMargin();
        const btTransform inv = o.getWorldTransform().inverse();
        const btVector3 a = inv * m_rayFromWorld;
        const btVector3 d = inv.getBasis() * (m_rayToWorld - m_rayFromWorld);
        btScalar lo = 0, hi = 1;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-12f) {
                if (std::fabs(a[i]) > h[i]) return;
                continue;
            }
            btScalar t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > lo) lo = t1, axis = i;
            hi = std::min(hi, t2);
            if (lo > hi) return;
        }
        if (axis < 0 || lo >= boxFraction) return;  // starts inside, or something nearer
        btVector3 n(0, 0, 0);
        n[axis] = d[axis] > 0 ? -1 : 1;
        boxFraction = lo;
        boxObject = &o;
        boxNormal = o.getWorldTransform().getBasis() * n;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    // Folds the exact box hits into the result.
    void finish() {
        if (!boxObject || (hasHit() && m_closestHitFraction <= boxFraction)) return;
        m_closestHitFraction = boxFraction;
        m_collisionObject = boxObject;
        m_hitNormalWorld = boxNormal;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, boxFraction);
        child = -1;
    }
};

}  // namespace bc::detail

// Ray and ball casts into the world, and the collider and object a hit stands for.
#include "engine/physics/physics_impl.h"

#include "engine/physics/ray_query.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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
    return impl_->takeHit(ray, d, maxDistance, hit);
}

bool PhysicsSystem::Impl::takeHit(RayQuery& ray, Vec3 d, float maxDistance, RaycastHit& hit) const {
    ray.finish();
    if (!ray.hasHit()) return false;
    fillHit(ray.m_collisionObject, ray.child, ray.m_hitPointWorld, ray.m_hitNormalWorld, ray.m_closestHitFraction, d,
            maxDistance, hit);
    return true;
}

void PhysicsSystem::Impl::fillHit(const btCollisionObject* o, int child, const btVector3& point, const btVector3& normal,
                                  btScalar fraction, Vec3 d, float maxDistance, RaycastHit& hit) const {
    hit.point = gv(point);
    hit.normal = normal.length2() > 1e-12f ? gv(normal.normalized()) : -d;
    hit.distance = fraction * maxDistance;
    hit.collider = colliderOfHit(o, child);
    hit.object = objectOfHit(o);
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
    impl_->fillHit(sweep.m_hitCollisionObject, sweep.child, sweep.m_hitPointWorld, sweep.m_hitNormalWorld,
                   sweep.m_closestHitFraction, d, maxDistance, hit);
    return true;
}

bool sphereCast(Engine& engine, Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                const GameObject* passThrough) {
    auto* p = engine.system<PhysicsSystem>();
    return p && p->sphereCast(origin, radius, direction, maxDistance, hit, passThrough);
}

namespace {

constexpr std::size_t kGroup = 32;  // rays of a batch walked together: one bit of a mask each
constexpr std::size_t kLanes = 4;   // rays tested together against one box

using Lane = float __attribute__((vector_size(kLanes * sizeof(float))));
using LaneMask = std::int32_t __attribute__((vector_size(kLanes * sizeof(float))));

Lane splat(float v) { return Lane{} + v; }
// The lanes of group `g` of a row.
template <class T>
auto load(const T* p, std::size_t g) {
    using V = std::conditional_t<std::is_same_v<T, float>, Lane, LaneMask>;
    V v;
    std::memcpy(&v, p + g * kLanes, sizeof v);
    return v;
}
// Bit j set where lane j is.
std::uint32_t bits(LaneMask m) {
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    std::uint32_t b = 0;
    for (std::size_t j = 0; j < kLanes; ++j) b |= (m[j] ? 1u : 0u) << j;
    return b;
#endif
}

// The slab test of Bullet's ray walk (btRayAabb2) for four rays at once, each lane computed with
// the same operations in the same order, so that every ray enters exactly the boxes its own
// walk would. The lanes of a group, side by side.
struct RayLanes {
    alignas(16) float from[3][kGroup];
    alignas(16) float inverse[3][kGroup];
    alignas(16) std::int32_t flip[3][kGroup];  // -1 where the ray runs towards the box's low side
    alignas(16) float lambdaMax[kGroup];
    std::size_t groups = 0;  // of kLanes lanes, holding the rays
    // Round each group's segments, a margin wider: a box outside it is entered by none of them.
    // The margin is far more than the slab test's rounding, so no ray is left out that its
    // own walk would take in.
    float around[2][3][kGroup / kLanes];

    // Room for `n` rays, none set yet.
    void reset(std::size_t n) {
        groups = (n + kLanes - 1) / kLanes;
        for (std::size_t i = 0; i < groups * kLanes; ++i) {
            for (int k = 0; k < 3; ++k) from[k][i] = inverse[k][i] = 0, flip[k][i] = 0;
            lambdaMax[i] = 0;
        }
        for (std::size_t g = 0; g < groups; ++g)
            for (int k = 0; k < 3; ++k) around[0][k][g] = BT_LARGE_FLOAT, around[1][k][g] = -BT_LARGE_FLOAT;
    }
    // As btSingleRayCallback sets itself up from the segment `a` to `z`.
    void set(std::size_t i, const btVector3& a, const btVector3& z) {
        btVector3 dir = z - a;
        dir.normalize();
        for (int k = 0; k < 3; ++k) {
            from[k][i] = a[k];
            inverse[k][i] = dir[k] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[k];
            flip[k][i] = inverse[k][i] < 0.0 ? -1 : 0;
            const float margin = 0.05f + 1e-5f * std::max(std::fabs(a[k]), std::fabs(z[k]));
            around[0][k][i / kLanes] = std::min(around[0][k][i / kLanes], std::min(a[k], z[k]) - margin);
            around[1][k][i / kLanes] = std::max(around[1][k][i / kLanes], std::max(a[k], z[k]) + margin);
        }
        lambdaMax[i] = dir.dot(z - a);
    }
    // The rays of `mask` whose segment enters the box.
    std::uint32_t enter(const btDbvtAabbMm& box, std::uint32_t mask) const {
        const btVector3& mins = box.Mins();
        const btVector3& maxs = box.Maxs();
        const Lane lo[3] = {splat(mins[0]), splat(mins[1]), splat(mins[2])};
        const Lane hi[3] = {splat(maxs[0]), splat(maxs[1]), splat(maxs[2])};
        std::uint32_t in = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            if (!((mask >> (g * kLanes)) & ((1u << kLanes) - 1))) continue;
            if (mins[0] > around[1][0][g] || maxs[0] < around[0][0][g] || mins[1] > around[1][1][g] ||
                maxs[1] < around[0][1][g] || mins[2] > around[1][2][g] || maxs[2] < around[0][2][g])
                continue;
            // The distances along each ray to the near and the far side of the box on axis `k`.
            auto slab = [&](int k, Lane& nearT, Lane& farT) {
                const Lane f = load(from[k], g), inv = load(inverse[k], g);
                const LaneMask flipped = load(flip[k], g);
                nearT = ((flipped ? hi[k] : lo[k]) - f) * inv;
                farT = ((flipped ? lo[k] : hi[k]) - f) * inv;
            };
            Lane tmin, tmax;
            slab(0, tmin, tmax);
            LaneMask out{};
            for (int k = 1; k < 3; ++k) {
                Lane nearT, farT;
                slab(k, nearT, farT);
                out |= (tmin > farT) | (nearT > tmax);
                tmin = nearT > tmin ? nearT : tmin;
                tmax = farT < tmax ? farT : tmax;
            }
            const LaneMask ok = ~out & (tmin < load(lambdaMax, g)) & (tmax > Lane{});
            in |= bits(ok) << (g * kLanes);
        }
        return in & mask;
    }

};

}  // namespace

void PhysicsSystem::Impl::castTogether(RayQuery* const* queries, std::size_t count) {
    for (std::size_t first = 0; first < count; first += kGroup) {
        const std::size_t n = std::min(kGroup, count - first);
        RayQuery* const* group = queries + first;
        // As the world's own ray test sets itself up, so that each box of the walk is met the same.
        std::array<btTransform, kGroup> from, to;
        RayLanes lanes;
        lanes.reset(n);
        for (std::size_t i = 0; i < n; ++i) {
            const RayQuery& q = *group[i];
            from[i].setIdentity();
            from[i].setOrigin(q.m_rayFromWorld);
            to[i].setIdentity();
            to[i].setOrigin(q.m_rayToWorld);
            lanes.set(i, q.m_rayFromWorld, q.m_rayToWorld);
        }
        const std::uint32_t all = n == kGroup ? ~std::uint32_t{0} : (std::uint32_t{1} << n) - 1;
        // Each ray meets the leaves its own walk would, in the same order: the walk goes depth
        // first, second child first, and a node is entered for the rays whose test it passes.
        auto& stack = rayStack;
        for (btDbvt& set : broadphase.m_sets) {
            if (!set.m_root || !all) continue;
            stack.clear();
            stack.push_back({set.m_root, all});
            while (!stack.empty()) {
                const auto [node, mask] = stack.back();
                stack.pop_back();
                const std::uint32_t in = lanes.enter(node->volume, mask);
                if (!in) continue;
                if (node->isinternal()) {
                    stack.push_back({node->childs[0], in});
                    stack.push_back({node->childs[1], in});
                    continue;
                }
                auto* o = static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject);
                for (std::uint32_t m = in; m; m &= m - 1) {
                    const auto i = static_cast<std::size_t>(std::countr_zero(m));
                    RayQuery& q = *group[i];
                    if (q.m_closestHitFraction == btScalar(0.f)) continue;
                    if (q.needsCollision(o->getBroadphaseHandle()))
                        btCollisionWorld::rayTestSingle(from[i], to[i], o, o->getCollisionShape(), o->getWorldTransform(), q);
                }
            }
        }
    }
}

void PhysicsSystem::raycastAll(const Ray* rays, std::size_t count, RaycastHit* hits, bool* found,
                               const GameObject* passThrough) {
    if (impl_->engine && impl_->topologyDirty) impl_->sync();
    const btCollisionObject* skip = nullptr;
    if (passThrough)
        if (auto* b = passThrough->getComponent<PhysicsBody>(); b && b->rec_) skip = b->rec_->rb.get();
    std::array<std::optional<RayQuery>, kGroup> queries;
    std::array<RayQuery*, kGroup> cast;
    std::array<std::size_t, kGroup> rayOf;
    for (std::size_t first = 0; first < count; first += kGroup) {
        const std::size_t n = std::min(kGroup, count - first);
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Ray& r = rays[first + i];
            found[first + i] = false;
            const float len = glm::length(r.direction);
            if (len < 1e-9f || !(r.maxDistance > 0)) continue;
            const Vec3 d = r.direction / len;
            queries[k].emplace(bt(r.origin), bt(r.origin + d * r.maxDistance));
            queries[k]->skip = skip;
            cast[k] = &*queries[k];
            rayOf[k++] = first + i;
        }
        impl_->castTogether(cast.data(), k);
        for (std::size_t j = 0; j < k; ++j) {
            const std::size_t i = rayOf[j];
            found[i] = impl_->takeHit(*cast[j], rays[i].direction / glm::length(rays[i].direction), rays[i].maxDistance, hits[i]);
        }
    }
}

bool raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
             const GameObject* passThrough) {
    auto* p = engine.system<PhysicsSystem>();
    return p && p->raycast(origin, direction, maxDistance, hit, hitTriggers, passThrough);
}

void raycastAll(Engine& engine, const Ray* rays, std::size_t count, RaycastHit* hits, bool* found,
                const GameObject* passThrough) {
    if (auto* p = engine.system<PhysicsSystem>()) {
        p->raycastAll(rays, count, hits, found, passThrough);
        return;
    }
    std::fill(found, found + count, false);
}

}  // namespace bc

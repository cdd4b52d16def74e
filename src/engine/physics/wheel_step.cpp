// The wheel colliders' step: the suspension casts, then the tyre forces found together per body.
#include "engine/physics/physics_impl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/physics/ray_query.h"

namespace bc {

// The mass an impulse at `rel` along the unit direction `d` has to move: one over the sum of the
// body's linear give and the give from its turning. A free 200 kg body pushed through its centre
// gives 200, and off centre less. A body that cannot give at all yields 1e9 instead of a division
// by zero.
float PhysicsSystem::Impl::effectiveMass(const btRigidBody& rb, const btVector3& rel, const btVector3& d) {
    const btVector3 lf = rb.getLinearFactor();
    const btVector3 rd = rel.cross(d);
    const btScalar k = rb.getInvMass() * (lf * d).dot(d) + rd.dot(rb.getInvInertiaTensorWorld() * rd);
    return k > 1e-9f ? 1 / k : 1e9f;
}

// Runs in three passes over the same wheel list: cast, prepare, then finish after the shared
// solve. Each pass needs the one before it complete for the whole body.
void PhysicsSystem::Impl::stepWheels(BodyRec& b) {
    if (b.wheels.empty()) return;
    btRigidBody& rb = *b.rb;
    const Vec3 pos = b.objectPosition();
    const Quat rot = b.objectRotation();
    const Vec3 up = rot * kUp;
    int grounded = 0;
    // The suspension casts of each group of wheels go through the world together.
    constexpr std::size_t kCast = 32;
    // Slots are packed: inactive wheels take none, so `castFor` and `reachOf` lead from a ray back
    // to its wheel and length.
    std::array<std::optional<RayQuery>, kCast> rays;
    std::array<RayQuery*, kCast> cast;
    std::array<WheelRec*, kCast> castFor;
    std::array<float, kCast> reachOf;
    for (std::size_t first = 0; first < b.wheels.size(); first += kCast) {
        const std::size_t count = std::min(kCast, b.wheels.size() - first);
        std::size_t k = 0;
        for (std::size_t j = 0; j < count; ++j) {
            WheelRec* w = b.wheels[first + j];
            WheelCollider& wc = *w->comp;
            w->active = b.inWorld && wc.enabled() && w->obj->activeInHierarchy();
            w->hit = false;
            if (!w->active) continue;
            // While the difference between the two versions stays the same, the kept mount and
            // relative rotation are reused.
            const std::uint64_t chain = w->obj->transform().version() - b.obj->transform().version();
            if (chain != w->chainVersion) {
                Mat4 m(1.0f);
                Quat q{1, 0, 0, 0};
                // Each parent is multiplied on the left, stopping short of the body, whose
                // position and rotation are applied afresh every step.
                for (const GameObject* o = w->obj; o && o != b.obj; o = o->transform().parent()) {
                    m = localMatrix(o->transform()) * m;
                    q = o->transform().localRotation() * q;
                }
                // The body's scale still belongs in the mount, as `pos` and `rot` carry none.
                m = glm::scale(Mat4(1.0f), lossyScale(*b.obj)) * m;
                w->mount = Vec3(m * glm::vec4(wc.center, 1.0f));
                w->relRot = q;
                w->chainVersion = chain;
            }
            const Vec3 from = pos + rot * w->mount;
            // Mount to the tyre's lowest point at full droop: 0.2 of travel and a 0.3 radius reach
            // 0.5, so a hit at fraction 0.8 lies 0.4 away.
            const float reach = std::max(wc.suspensionDistance, 0.0f) + std::max(wc.radius, 0.0f);
            rays[k].emplace(bt(from), bt(from - up * reach));
            rays[k]->skip = &rb;
            cast[k] = &*rays[k];
            castFor[k] = w;
            reachOf[k++] = reach;
        }
        castTogether(cast.data(), k);
        for (std::size_t j = 0; j < k; ++j) {
            RayQuery& ray = *cast[j];
            WheelRec* w = castFor[j];
            ray.finish();
            if (!ray.hasHit()) continue;
            w->hit = true;
            w->distance = ray.m_closestHitFraction * reachOf[j];
            w->point = gv(ray.m_hitPointWorld);
            btVector3 n = ray.m_hitNormalWorld;
            w->normal = n.length2() > 1e-12f ? gv(n.normalized()) : up;
            w->ground = ray.m_collisionObject;
            w->groundChild = ray.child;
            ++grounded;
        }
    }
    const btVector3 com = rb.getCenterOfMassPosition();
    // The body's motion this step without its tyres: what they have to hold or drive against.
    wheel::BodyMotion motion;
    const btVector3 lf = rb.getLinearFactor();
    motion.inverseMass = rb.getInvMass();
    motion.linearFactor = gv(lf);
    const btMatrix3x3& ii = rb.getInvInertiaTensorWorld();
    // Bullet indexes by row first and glm by column, hence the swapped indices.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) motion.inverseInertia[c][r] = ii[r][c];
    motion.velocity = gv(rb.getLinearVelocity() + (rb.getGravity() + rb.getTotalForce() * rb.getInvMass()) * lf * dt);
    motion.angularVelocity = gv(rb.getAngularVelocity() + ii * rb.getTotalTorque() * dt);

    // Sized in full before the loop, because `tyres` keeps pointers into it; resizing before the
    // solve ends would leave them dangling.
    prepared.assign(b.wheels.size(), {});
    tyres.clear();
    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
        WheelRec* w = b.wheels[i];
        if (!w->active) continue;
        WheelCollider& wc = *w->comp;
        wheel::Input in;
        in.dt = dt;
        in.hit = w->hit;
        in.up = up;
        // Read from the right: steer about the wheel's own up axis, then its mounting, then the
        // body's rotation.
        in.forward = rot * (w->relRot * (angleAxis(wc.steerAngle, kUp) * kForward));
        Vec3 groundVelocity(0);
        if (w->hit) {
            in.hitDistance = w->distance;
            in.normal = w->normal;
            const btVector3 rel = bt(w->point) - com;
            if (const btRigidBody* g = btRigidBody::upcast(w->ground))
                groundVelocity = gv(g->getVelocityInLocalPoint(bt(w->point) - g->getCenterOfMassPosition()));
            in.velocity = gv(rb.getVelocityInLocalPoint(rel)) - groundVelocity;
            // The wheels that hit share the mass: 200 over two gives 100 each. This wheel is
            // counted too, so the divisor is at least one.
            in.massUp = effectiveMass(rb, rel, bt(up)) / static_cast<float>(grounded);
        }
        wheel::Prepared& p = prepared[i];
        p = wheel::prepare(wc, b.comp->wheelModel_, w->omega, in);
        if (!p.grounded) continue;
        p.tyre.arm = w->point - gv(com);
        p.tyre.groundVelocity = groundVelocity;
        // The solver must see the suspension's push as well: 1000 N over 0.02 s is 20 N s, or 0.1
        // m/s on 200 kg.
        const Vec3 push = p.normal * (p.load * dt);
        motion.velocity += motion.inverseMass * (motion.linearFactor * push);
        motion.angularVelocity += motion.inverseInertia * glm::cross(p.tyre.arm, push);
        tyres.push_back(&p.tyre);
    }
    // The impulses land in `prepared` through the pointers, where the last pass reads them.
    wheel::solveTyres(motion, tyres, dt);

    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
        WheelRec* w = b.wheels[i];
        WheelCollider& wc = *w->comp;
        auto& st = wc.state;
        // The spin and its angle are left as they were, so a wheel switched back on resumes from
        // them.
        if (!w->active) {
            st.grounded = false;
            st.hit = {};
            st.compression = 0;
            continue;
        }
        const wheel::Output out = wheel::finish(wc, b.comp->wheelModel_, w->omega, prepared[i], dt);
        if (out.grounded && !b.kinematic) {
            rb.applyForce(bt(out.force), bt(w->point) - com);
            // The ground takes the opposite force if it is a dynamic body.
            if (auto* g = const_cast<btRigidBody*>(btRigidBody::upcast(w->ground)); g && !g->isStaticOrKinematicObject())
                g->applyForce(bt(-out.force), bt(w->point) - g->getCenterOfMassPosition());
        }
        st.rpm = w->omega * 60.0f / (2 * kPi);
        st.grounded = out.grounded;
        st.compression = out.compression;
        // One rpm is 6 degrees a second. `fmod` keeps the sign, so a wheel rolling backwards to
        // -10 is folded to 350 below.
        st.spinAngle = std::fmod(st.spinAngle + st.rpm * 6.0f * dt, 360.0f);
        if (st.spinAngle < 0) st.spinAngle += 360.0f;
        if (out.grounded) {
            st.hit.collider = colliderOfHit(w->ground, w->groundChild);
            st.hit.point = w->point;
            st.hit.normal = w->normal;
            st.hit.forwardDir = out.forwardDir;
            st.hit.sidewaysDir = out.sidewaysDir;
            st.hit.force = out.load;
            st.hit.forwardSlip = out.forwardSlip;
            st.hit.sidewaysSlip = out.sidewaysSlip;
            st.hit.slide = out.slide;
        } else {
            st.hit = {};
        }
    }
}

}  // namespace bc

// New touching pairs and trigger entries after each step, told to the objects' components.
#include "engine/physics/physics_impl.h"

#include <algorithm>
#include <iterator>

namespace bc {
namespace {

// Either `body` or `collider` is set, not both; `obj` is set in both cases.
struct Side {
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
    bool trigger = false;
    GameObject* obj = nullptr;
};

// The user index tells which record the user pointer refers to, so the two must be set together.
Side sideOf(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == kSideBody) {
        s.body = static_cast<BodyRec*>(o->getUserPointer());
        s.obj = s.body->obj;
    } else {
        s.collider = static_cast<ColliderRec*>(o->getUserPointer());
        s.trigger = o->getUserIndex() == kSideTrigger;
        s.obj = s.collider->obj;
    }
    return s;
}

// With `ordered`, the lower id goes first, so that 7 touching 3 and 3 touching 7 make one pair.
// Trigger pairs keep the volume first instead.
Pair makePair(GameObject* x, GameObject* y, bool ordered) {
    if (ordered && y->id() < x->id()) std::swap(x, y);
    return {x->id(), y->id(), x, y};
}

// A call may add or remove components: the count taken at the start leaves new ones out, and the
// size is checked again each time in case the list has shrunk.
template <class F>
void tell(GameObject* o, F&& call) {
    if (!o->alive() || !o->activeInHierarchy()) return;
    const auto& comps = o->components();
    const std::size_t n = comps.size();
    for (std::size_t i = 0; i < n && i < comps.size(); ++i) call(*comps[i]);
}

}  // namespace

void PhysicsSystem::Impl::gatherPairs(std::vector<Pair>& touch, std::vector<Pair>& in) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        btScalar closest = BT_LARGE_FLOAT;
        for (int k = 0; k < np; ++k) closest = std::min(closest, m->getContactPoint(k).getDistance());
        const Side a = sideOf(m->getBody0()), b = sideOf(m->getBody1());
        if (a.trigger || b.trigger) {
            if (a.trigger && b.trigger) continue;
            const Side& t = a.trigger ? a : b;
            const Side& o = a.trigger ? b : a;
            // Volumes notice only bodies, and not the one they belong to.
            if (!o.body || t.collider->body == o.body) continue;
            const Pair p = makePair(t.obj, o.obj, false);
            // Entering takes real overlap, but a pair already inside stays while any contact point
            // is left, so hovering at the edge does not repeat the event. The search needs
            // `inside` sorted, as the sort below leaves it.
            if (closest <= 0 || std::binary_search(inside.begin(), inside.end(), p)) in.push_back(p);
        } else {
            if ((!a.body && !b.body) || a.obj == b.obj) continue;
            const Pair p = makePair(a.obj, b.obj, true);
            if (closest <= kTouchDistance || std::binary_search(touching.begin(), touching.end(), p))
                touch.push_back(p);
        }
    }
    // Objects with several colliders can give the same pair more than once; sorting also serves
    // set_difference.
    for (auto* v : {&touch, &in}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

void PhysicsSystem::Impl::reportContacts() {
    // The lists live on between steps so that steady play allocates nothing here.
    stepTouch.clear();
    stepIn.clear();
    newTouch.clear();
    newIn.clear();
    gatherPairs(stepTouch, stepIn);
    // If A and B touched before and B and C do now, only C is new. Pairs that ended are dropped
    // without a call, and count as new if they return.
    std::set_difference(stepTouch.begin(), stepTouch.end(), touching.begin(), touching.end(), std::back_inserter(newTouch));
    std::set_difference(stepIn.begin(), stepIn.end(), inside.begin(), inside.end(), std::back_inserter(newIn));
    // Done before any component is called, so the stored lists already describe this step.
    touching.swap(stepTouch);
    inside.swap(stepIn);
    for (const Pair& p : newTouch) {
        tell(p.oa, [&](Component& c) { c.onCollisionEnter(*p.ob); });
        tell(p.ob, [&](Component& c) { c.onCollisionEnter(*p.oa); });
    }
    for (const Pair& p : newIn) {  // oa carries the volume, ob the body
        tell(p.ob, [&](Component& c) { c.onTriggerEnter(*p.oa); });
        tell(p.oa, [&](Component& c) { c.onTriggerEnter(*p.ob); });
    }
}

}  // namespace bc

/*
 * Mirrors the game's physics components in a Bullet world, advances that world step by step and
 * hands the results back as poses, wheel states and contact calls. Records tie components to
 * Bullet objects: solid colliders under a body become parts of its compound shape, while statics
 * and trigger volumes get a collision object of their own. sync() finds changes by comparing
 * versions and fields with what was last applied. A step runs in a fixed order: sync, drag and
 * forces, wheels, Bullet, poses back to the transforms, contact calls. Between steps, PhysicsBody
 * calls reach the Bullet body through its record.
 */
#include "engine/physics/physics_system.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/mesh/mesh_library.h"
#include "engine/physics/bullet_block_pool.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/record_index.h"
#include "engine/physics/wheel_model.h"
#include "platform/engine.h"

namespace bc {
namespace detail {
namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
// Bullet's quaternion takes x, y, z, w, while the game's Quat takes w first. gq() below turns the
// order round; mixing the two gives a wrong rotation without any error.
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 gv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat gq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Broadphase groups: statics meet moving bodies only; trigger volumes meet bodies only.
enum : int { kGroupDynamic = 1, kGroupStatic = 2, kGroupKinematic = 4, kGroupTrigger = 16 };
// Bullet lets a pair through only if each side's group is in the other's mask. A static (2) and a
// kinematic body (4) fail, as 2 is not in kMaskKinematic, 1 | 16. A dynamic body (1) and a trigger
// volume (16) pass both ways.
constexpr int kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger;
constexpr int kMaskStatic = kGroupDynamic;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic;

// What a Bullet collision object stands for (its user index).
enum : int { kSideBody = 1, kSideStatic = 2, kSideTrigger = 3 };

// A pair starts touching within this distance; it stays touching while Bullet keeps any
// contact point for it (up to its breaking threshold), so resting bodies do not flicker.
constexpr btScalar kTouchDistance = 0.005f;

constexpr float kPi = 3.14159265358979f;

// Multiplies the absolute local scales up the parent chain, axis by axis: 2 under a parent of 3
// gives 6. Rotations between the levels are left out, so the result is exact only where they do
// not mix differently scaled axes.
Vec3 lossyScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* p = &o; p; p = p->transform().parent()) s *= glm::abs(p->transform().localScale());
    return s;
}

// Translation times rotation times scale: scaling the columns of the rotation matrix applies the
// scale before the rotation.
Mat4 localMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.localRotation());
    m[0] *= t.localScale().x;
    m[1] *= t.localScale().y;
    m[2] *= t.localScale().z;
    m[3] = glm::vec4(t.localPosition(), 1.0f);
    return m;
}

}  // namespace

enum class ShapeType { Plain, Box, Sphere, Capsule, Mesh };

// The values a collider's Bullet shape is made from; a change rebuilds it. What every step
// compares comes first, the mesh name last.
struct ShapeKey {
    ShapeType type = ShapeType::Box;
    bool trigger = false;
    float friction = 0, bounciness = 0;
    Vec3 center{0, 0, 0}, size{0, 0, 0}, scale{1, 1, 1};
    float radius = 0, height = 0;
    // The capsule's axis, 0 to 2. For a mesh it holds 1 for a convex hull and 0 for the triangles,
    // so that a change between the two counts as a new shape.
    int direction = 1;
    std::string mesh;
};

struct BodyRec;

// The fields the collider check reads every step lead, so that they share few cache lines.
struct ColliderRec {
    Collider* comp = nullptr;
    GameObject* obj = nullptr;
    BodyRec* body = nullptr;  // the body whose compound it is part of, or whose pose a trigger follows
    // All ones stands for "not looked at yet": it differs from the version found at the next poll,
    // which then places the collider afresh. chainVersion below uses the same value.
    std::uint64_t version = ~0ull;  // of its transform (standalone)
    // Keeps Plain where the key stores Box, so that keyOf() and keyHolds() know not to cast the
    // component to BoxCollider.
    ShapeType type = ShapeType::Box;
    bool keyValid = false;
    bool wanted = false;  // enabled and active, as last seen
    bool inWorld = false;
    bool inCompound = false;
    Vec3 scale{1, 1, 1};
    ShapeKey key;
    std::uint64_t chainVersion = ~0ull;  // of the transforms between it and its body (compound part)
    std::shared_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> standalone;  // statics and trigger volumes
    btTransform rel = btTransform::getIdentity();  // in the body object's frame
};

struct WheelRec {
    WheelCollider* comp = nullptr;
    GameObject* obj = nullptr;
    BodyRec* body = nullptr;
    float omega = 0;
    std::uint64_t chainVersion = ~0ull;
    Vec3 mount{0, 0, 0};         // in the body object's frame
    Quat relRot{1, 0, 0, 0};
    // This step's cast.
    bool active = false, hit = false;
    float distance = 0;
    Vec3 point{0, 0, 0}, normal{0, 1, 0};
    const btCollisionObject* ground = nullptr;
    int groundChild = -1;
};

struct BodyRec {
    PhysicsBody* comp = nullptr;
    GameObject* obj = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    // In the same order as the compound's child shapes: colliderOfHit() looks up Bullet's child
    // index here, and moveCentreOfMass() pairs the two lists by index.
    std::vector<ColliderRec*> children;
    std::vector<WheelRec*> wheels;
    bool inWorld = false;
    bool dirty = true;  // the compound must be rebuilt
    // As applied to Bullet.
    bool kinematic = false, gravity = true;
    float mass = -1;
    int constraints = -1;
    Vec3 com{0, 0, 0}, scale{1, 1, 1};
    std::uint64_t version = ~0ull;

    // Bullet's frame sits at the centre of mass, so the object's origin is that point minus the
    // turned offset; centreFor() goes the other way. With com (0, -0.5, 0) and no rotation, a
    // Bullet origin at height 1 means an object at height 1.5.
    Vec3 objectPosition() const {
        const btTransform& t = rb->getWorldTransform();
        return gv(t.getOrigin()) - gq(t.getRotation()) * com;
    }
    Quat objectRotation() const { return gq(rb->getWorldTransform().getRotation()); }
    btTransform centreFor(Vec3 p, Quat q) const { return btTransform(bt(q), bt(p + q * com)); }
};

// Owns the arrays that Bullet's triangle shape reads by pointer. They must live as long as the
// shape and must not be resized once it is made.
struct MeshShape {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::shared_ptr<btBvhTriangleMeshShape> shape;
};

// Compared by ids alone, so pairs kept from the last step can be matched without touching their
// object pointers. Solid pairs are ordered by id; a trigger pair holds the volume in a and the
// body in b.
struct Pair {
    ObjectId a = 0, b = 0;
    GameObject* oa = nullptr;
    GameObject* ob = nullptr;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};

}  // namespace detail

using namespace detail;

struct PhysicsSystem::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the parts it is built from, so it is destroyed before them. The records are
    // declared later still and would die first, which is why ~Impl() calls clear() to take their
    // objects out of the world.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Triangle shapes by mesh name and scale. clear() leaves them, so a later scene with the same
    // meshes need not build them again.
    std::map<std::string, std::unique_ptr<MeshShape>> meshCache;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<WheelRec>> wheels;
    RecordIndex<ColliderRec> colliderOf;
    RecordIndex<WheelRec> wheelOf;
    // Scratch of rebuildTopology.
    SpareRecords<BodyRec> spareBodies;
    SpareRecords<ColliderRec> spareColliders;
    SpareRecords<WheelRec> spareWheels;
    std::vector<BodyRec*> oldOrder;

    bool topologyDirty = true;
    std::uint64_t seenReparents = 0;
    std::vector<Pair> touching, inside;  // as of the last step
    std::vector<Pair> stepTouch, stepIn, newTouch, newIn;  // scratch of reportContacts
    std::vector<wheel::Prepared> prepared;  // scratch for the wheels of one body
    std::vector<wheel::Tyre*> tyres;
    Engine* engine = nullptr;
    float dt = Time::kFixedDeltaTime;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Statics are placed by hand when they move; only moving bodies need their bounds each step.
        world.setForceUpdateAllAabbs(false);
        for (auto* list : {&touching, &inside, &stepTouch, &stepIn, &newTouch, &newIn}) list->reserve(64);
    }
    ~Impl() { clear(); }

    // ---- records ----

    void clear() {
        // Bullet holds plain pointers to these objects, so they leave the world before the records
        // that own them are freed. The components get a null rec_ and from then on answer from
        // their own fields and transform.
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

    void removeStandalone(ColliderRec& c) {
        if (c.inWorld) world.removeCollisionObject(c.standalone.get());
        c.inWorld = false;
    }

    static BodyRec* bodyFor(GameObject* o) {
        // Starts at the object itself, so a collider beside a body belongs to it, and with nested
        // bodies the nearest one wins. A body whose rec_ is null is passed over, which lets a
        // regrouping look past a body that is being destroyed.
        for (; o; o = o->transform().parent())
            if (auto* b = o->getComponent<PhysicsBody>(); b && b->rec_) return b->rec_;
        return nullptr;
    }

    // Matches records to the physics components of the live objects, in creation order, and
    // groups colliders and wheels under their bodies.
    void rebuildTopology() {
        // Everything leaves the world first. The polls that follow add the objects back in record
        // order, so the order in which Bullet gets them does not depend on what happened before.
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
                    // Reusing a record keeps its Bullet body with the velocities; only the
                    // grouping is made anew. The old child and wheel pointers may name records
                    // about to be freed, so both lists are emptied.
                    std::unique_ptr<BodyRec> rec = spareBodies.claim(b);
                    if (!rec) rec = createBody(*b, *o);
                    rec->children.clear();
                    rec->wheels.clear();
                    rec->dirty = true;
                    bodies.push_back(std::move(rec));
                } else if (auto* col = dynamic_cast<Collider*>(c)) {
                    std::unique_ptr<ColliderRec> rec = spareColliders.claim(col);
                    if (!rec) rec = makeColliderRec(*col, *o);
                    // Makes pollColliders() look at the collider again, since it may have another
                    // body now and its own object has left the world.
                    rec->version = rec->chainVersion = ~0ull;
                    rec->inCompound = false;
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
        // Grouping waits until the bodies have their records: bodyFor() relies on rec_, and a
        // child object may come before its parent's body in the list.
        for (auto& c : colliders) c->body = bodyFor(c->obj);
        for (auto& w : wheels) {
            w->body = bodyFor(w->obj);
            if (w->body) w->body->wheels.push_back(w.get());
        }
        topologyDirty = false;
    }

    static std::unique_ptr<ColliderRec> makeColliderRec(Collider& col, GameObject& o) {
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

    std::unique_ptr<BodyRec> createBody(PhysicsBody& comp, GameObject& o) {
        auto rec = std::make_unique<BodyRec>();
        rec->comp = &comp;
        rec->obj = &o;
        rec->compound = std::make_unique<btCompoundShape>();
        // Mass and inertia are placeholders: the record starts dirty, and the first
        // rebuildCompound() sets the real ones. There is no motion state, as poses travel through
        // pollBodies() and writeBack().
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rec->compound.get(), btVector3(1, 1, 1));
        rec->rb = std::make_unique<btRigidBody>(info);
        rec->rb->setUserIndex(kSideBody);
        rec->rb->setUserPointer(rec.get());
        // The body never falls asleep, so a new force or pose needs no separate wake-up call.
        rec->rb->setActivationState(DISABLE_DEACTIVATION);
        rec->rb->setDamping(0, 0);  // drag is applied the way the game expects, see preStep
        // Set before the pose, because centreFor() uses it.
        rec->com = comp.centerOfMass_.value;
        rec->rb->setWorldTransform(rec->centreFor(o.transform().position(), o.transform().rotation()));
        rec->rb->setInterpolationWorldTransform(rec->rb->getWorldTransform());
        rec->rb->setLinearVelocity(bt(comp.velocity_));
        rec->rb->setAngularVelocity(bt(comp.angularVelocity_));
        // The pose was taken just now, so the first poll must not see it as a move by game code.
        rec->version = o.transform().version();
        comp.rec_ = rec.get();
        return rec;
    }

    void destroyBody(BodyRec& b) {
        if (b.inWorld) world.removeRigidBody(b.rb.get());
        b.inWorld = false;
        if (b.comp) {
            // The component may outlive its record, so it gets the last velocities back; a record
            // made for it later starts from them in createBody().
            b.comp->velocity_ = gv(b.rb->getLinearVelocity());
            b.comp->angularVelocity_ = gv(b.rb->getAngularVelocity());
            b.comp->rec_ = nullptr;
        }
    }

    // ---- shapes ----

    ShapeKey keyOf(const ColliderRec& c, bool convexMesh) const {
        ShapeKey k;
        const Collider* col = c.comp;
        k.scale = c.scale;
        k.trigger = col->isTrigger;
        k.friction = col->friction;
        k.bounciness = col->bounciness;
        k.type = c.type == ShapeType::Plain ? ShapeType::Box : c.type;
        switch (c.type) {
            case ShapeType::Plain:
                k.size = Vec3(1);
                break;
            case ShapeType::Box: {
                auto* b = static_cast<const BoxCollider*>(col);
                k.center = b->center, k.size = b->size;
                break;
            }
            case ShapeType::Sphere: {
                auto* s = static_cast<const SphereCollider*>(col);
                k.center = s->center, k.radius = s->radius;
                break;
            }
            case ShapeType::Capsule: {
                auto* cap = static_cast<const CapsuleCollider*>(col);
                k.center = cap->center, k.radius = cap->radius, k.height = cap->height;
                // Clamped the same way in keyHolds(); otherwise a direction of 5, stored as 2,
                // would look changed in each step.
                k.direction = std::clamp(cap->direction, 0, 2);
                break;
            }
            case ShapeType::Mesh:
                // The flag rides in direction, which a mesh has no other use for.
                k.mesh = static_cast<const MeshCollider*>(col)->mesh, k.direction = convexMesh ? 1 : 0;
                break;
        }
        return k;
    }

    // Whether the collider's fields still give the shape it has, without copying them.
    bool keyHolds(const ColliderRec& c, bool convexMesh) const {
        const ShapeKey& k = c.key;
        const Collider* col = c.comp;
        // Quick tests first; the mesh name, the one string, is compared last of all.
        if (!c.keyValid || k.scale != c.scale || k.trigger != col->isTrigger || k.friction != col->friction ||
            k.bounciness != col->bounciness)
            return false;
        switch (c.type) {
            case ShapeType::Plain:
                return true;
            case ShapeType::Box: {
                auto* b = static_cast<const BoxCollider*>(col);
                return k.center == b->center && k.size == b->size;
            }
            case ShapeType::Sphere: {
                auto* sp = static_cast<const SphereCollider*>(col);
                return k.center == sp->center && k.radius == sp->radius;
            }
            case ShapeType::Capsule: {
                auto* cap = static_cast<const CapsuleCollider*>(col);
                return k.center == cap->center && k.radius == cap->radius && k.height == cap->height &&
                       k.direction == std::clamp(cap->direction, 0, 2);
            }
            case ShapeType::Mesh:
                return k.direction == (convexMesh ? 1 : 0) && k.mesh == static_cast<const MeshCollider*>(col)->mesh;
        }
        return false;
    }

    // Returns null for a mesh that is not found or has no triangles, and the callers then leave
    // the collider out of the world. Sizes have a lower limit, so a zero size still gives a usable
    // shape.
    std::shared_ptr<btCollisionShape> makeShape(const ShapeKey& k) {
        const Vec3 s = k.scale;
        switch (k.type) {
            case ShapeType::Plain:
            case ShapeType::Box: {
                // Bullet wants half extents: a size of (2, 1, 4) at scale 1 gives (1, 0.5, 2).
                const Vec3 h = glm::max(glm::abs(k.size * s) * 0.5f, Vec3(1e-3f));
                auto box = std::make_shared<btBoxShape>(bt(h));
                // The margin lies inside the box, so it must stay small against the thinnest side:
                // a smallest half extent of 0.05 gives 0.01, while one of 0.5 gives the upper
                // limit of 0.04.
                box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
                return box;
            }
            case ShapeType::Sphere:
                // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at
                // scale (1, 2, 1) gives 1.
                return std::make_shared<btSphereShape>(std::max(1e-3f, std::fabs(k.radius) * std::max({s.x, s.y, s.z})));
            case ShapeType::Capsule: {
                const int a = k.direction;
                // The radius takes the larger scale of the two axes across the capsule. Bullet's
                // length leaves out the round ends, while the game's height includes them: height
                // 2 with radius 0.5 gives 1, and a height below twice the radius gives 0, which is
                // a sphere.
                const float across = a == 0 ? std::max(s.y, s.z) : a == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
                const float r = std::max(1e-3f, std::fabs(k.radius) * across);
                const float len = std::max(0.0f, std::fabs(k.height) * s[a] - 2 * r);
                if (a == 0) return std::make_shared<btCapsuleShapeX>(r, len);
                if (a == 2) return std::make_shared<btCapsuleShapeZ>(r, len);
                return std::make_shared<btCapsuleShape>(r, len);
            }
            case ShapeType::Mesh: {
                const Mesh* mesh = MeshLibrary::instance().find(k.mesh);
                if (!mesh || mesh->triangleCount() == 0) return nullptr;
                if (k.direction == 1) {  // on a moving body: its convex hull
                    auto hull = std::make_shared<btConvexHullShape>();
                    // The false puts off the bounds, which are then computed once after the last
                    // point instead of after each.
                    for (Vec3 p : mesh->positions) hull->addPoint(bt(p * s), false);
                    hull->recalcLocalAabb();
                    return hull;
                }
                return meshShape(k.mesh, *mesh, s);
            }
        }
        return nullptr;
    }

    std::shared_ptr<btCollisionShape> meshShape(const std::string& name, const Mesh& mesh, Vec3 s) {
        char key[96];
        // Hexadecimal floats keep every bit, so two scales that differ at all get entries of their
        // own.
        std::snprintf(key, sizeof key, "|%a|%a|%a", s.x, s.y, s.z);
        const std::string id = name + key;
        auto& entry = meshCache[id];
        if (!entry) {
            entry = std::make_unique<MeshShape>();
            // Bullet keeps pointers into these vectors, so they are filled completely before the
            // array is made and left alone afterwards. The scale is baked into the vertices, which
            // is why it belongs to the cache key.
            for (Vec3 p : mesh.positions) entry->vertices.insert(entry->vertices.end(), {p.x * s.x, p.y * s.y, p.z * s.z});
            for (auto i : mesh.indices) entry->indices.push_back(static_cast<int>(i));
            entry->array = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(mesh.triangleCount()), entry->indices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(mesh.positions.size()), entry->vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            entry->shape = std::make_shared<btBvhTriangleMeshShape>(entry->array.get(), true);
        }
        return entry->shape;
    }

    // World pose of a standalone collider: its object, moved by its centre.
    btTransform standalonePose(const ColliderRec& c) const {
        const Transform& t = c.obj->transform();
        // A mesh has no centre field and sits at the object's position. The other shapes are built
        // around their own middle, so the pose is moved to where the object's transform puts the
        // collider's centre.
        const Vec3 p = c.key.type == ShapeType::Mesh ? t.position() : t.transformPoint(c.key.center);
        return btTransform(bt(t.rotation()), bt(p));
    }

    // ---- following game code ----

    void pollColliders() {
        // Siblings follow one another here: their parents' state is read once for them all.
        const GameObject* lastParent = nullptr;
        GameObject::HierarchyState parentState;
        // Only a change of parents can put a collider under another body.
        const bool reparented = engine->reparents() != seenReparents;
        seenReparents = engine->reparents();
        for (auto& up : colliders) {
            ColliderRec& c = *up;
            const GameObject* parent = c.obj->transform().parent();
            if (parent != lastParent) {
                lastParent = parent;
                parentState = parent ? parent->hierarchyState() : GameObject::HierarchyState{};
            }
            const GameObject::HierarchyState h = c.obj->under(parentState);
            const std::uint64_t v = h.poseVersion;
            const bool wanted = c.comp->enabled() && h.active;
            // Most colliders are statics that nothing touched since the last step.
            if (wanted && c.inWorld && !c.body && v == c.version && keyHolds(c, false)) continue;
            // A solid collider under a body lives in the body's compound and has no object of its
            // own. Trigger volumes stay separate even under a body, since contact response is
            // switched for a whole collision object, not for one part.
            if (c.body && !c.comp->isTrigger) {
                removeStandalone(c);
                // The difference cancels what the body's own moves add to both versions: 12 over 9
                // is 3, and after the body moves, 13 over 10 is still 3. So a moving body does not
                // cause its compound to be rebuilt.
                const std::uint64_t chain = v - c.body->obj->transform().version();
                if (chain != c.chainVersion) {
                    c.scale = lossyScale(*c.obj);
                    // The regrouping is left to sync(); done here, it would replace the list this
                    // loop walks.
                    if (reparented && bodyFor(c.obj) != c.body) topologyDirty = true;
                }
                // A part left out of the compound (a disabled wheel model riding on its axle)
                // may move every step without the compound being rebuilt for it.
                const bool reshaped = chain != c.chainVersion || !keyHolds(c, true);
                // For a part that stays switched off nothing is stored, so the difference remains
                // until it is switched on. That change of wanted then brings it into a new
                // compound with its current pose.
                if (wanted != c.wanted || (wanted && reshaped)) {
                    c.wanted = wanted;
                    c.chainVersion = chain;
                    c.key = keyOf(c, true);
                    c.keyValid = true;
                    // Only marked here, so that pollBodies() rebuilds the compound once, however
                    // many of its parts changed.
                    c.body->dirty = true;
                }
                continue;
            }
            c.wanted = wanted;
            // The compound still points at this collider's old shape, which may be replaced below.
            // pollBodies() drops that compound later in the same sync(), before Bullet uses it
            // again.
            if (c.inCompound && c.body) c.body->dirty = true;  // it became a trigger volume
            if (!wanted) {
                removeStandalone(c);
                continue;
            }
            const bool moved = v != c.version;
            if (moved) {
                // A new scale makes keyHolds() fail below, so a resized collider gets a new shape
                // and not just a new pose.
                c.scale = lossyScale(*c.obj);
                if (reparented && !c.body && bodyFor(c.obj)) topologyDirty = true;
            }
            // A shape without a standalone object was made for a compound, where a mesh is a
            // convex hull. A collider that has left its body needs a shape and an object of its
            // own.
            if (!keyHolds(c, false) || (c.shape && !c.standalone)) {
                removeStandalone(c);
                const ShapeKey key = keyOf(c, false);
                c.key = key;
                c.keyValid = true;
                c.shape = makeShape(key);
                c.standalone.reset();
                // The key stays valid, so a mesh that was not found is not looked up again until a
                // field or the scale changes.
                if (!c.shape) continue;
                c.standalone = std::make_unique<btCollisionObject>();
                c.standalone->setCollisionShape(c.shape.get());
                c.standalone->setUserIndex(key.trigger ? kSideTrigger : kSideStatic);
                c.standalone->setUserPointer(&c);
                c.standalone->setFriction(key.friction);
                c.standalone->setRestitution(key.bounciness);
                // Without contact response, Bullet still finds overlaps with a trigger volume,
                // which gatherPairs() reads, but does not push the body away.
                c.standalone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                                (key.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
                c.standalone->setWorldTransform(standalonePose(c));
                c.version = v;
            } else if (moved && c.standalone) {
                c.standalone->setWorldTransform(standalonePose(c));
                // The bounds update of each step passes over sleeping objects, so a moved one
                // needs its bounds set by hand. An object outside the world gets them when it is
                // added below.
                if (c.inWorld) world.updateSingleAabb(c.standalone.get());
                c.version = v;
            }
            if (!c.standalone) continue;
            if (!c.inWorld) {
                const bool trig = c.key.trigger;
                world.addCollisionObject(c.standalone.get(), trig ? kGroupTrigger : kGroupStatic,
                                         trig ? kMaskTrigger : kMaskStatic);
                // Asleep, the object costs no bounds update per step; it still meets bodies,
                // because those never sleep.
                c.standalone->setActivationState(ISLAND_SLEEPING);
                c.inWorld = true;
            }
        }
    }

    static btVector3 inertiaFor(const BodyRec& b, float mass) {
        // Follows from m * (1 + 1) / 12 for a unit cube: mass 12 gives 2 on each axis. An inertia
        // set by the game comes before one computed from the shapes.
        btVector3 inertia(mass / 6, mass / 6, mass / 6);  // a 1 m cube when it has no collider
        if (b.comp->inertia_.set) inertia = bt(b.comp->inertia_.value);
        else if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
        // Bullet works with the inverse and turns a zero inertia into a zero inverse, so the zeros
        // set below hold an axis still.
        const int c = b.comp->constraints_;
        // Frozen turning is in the body's own frame: no torque turns it about those axes.
        if (c & kFreezeRotationX) inertia.setX(0);
        if (c & kFreezeRotationY) inertia.setY(0);
        if (c & kFreezeRotationZ) inertia.setZ(0);
        return inertia;
    }

    void applyMassProps(BodyRec& b) {
        btRigidBody& rb = *b.rb;
        const PhysicsBody& comp = *b.comp;
        b.kinematic = comp.isKinematic_;
        // Kept as given, not as clamped below: pollBodies() compares it with the component, and a
        // mass of 0 stored as 0.0001 would look changed in each step.
        b.mass = comp.mass_;
        b.constraints = comp.constraints_;
        b.gravity = comp.useGravity_;
        if (b.kinematic) {
            rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                                 ~btCollisionObject::CF_STATIC_OBJECT);
            // Bullet takes a mass of 0 as immovable by forces. Velocities left over from dynamic
            // motion are cleared, since the body now goes where its transform puts it.
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            rb.setCollisionFlags(rb.getCollisionFlags() &
                                 ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            const float m = std::max(comp.mass_, 1e-4f);
            rb.setMassProps(m, inertiaFor(b, m));
        }
        const int c = b.constraints;
        rb.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
        // The flag keeps addRigidBody() from giving the body the world's gravity again when it is
        // put back; without it, the setGravity() below would be overwritten then.
        rb.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
        rb.updateInertiaTensor();
        btScalar friction = 0, bounce = 0;
        for (ColliderRec* ch : b.children) friction += ch->key.friction, bounce += ch->key.bounciness;
        // Bullet has one friction and one bounciness for a body, so the mean of its parts stands
        // for all: 0.4 and 0.8 give 0.6. Parts count alike whatever their size, and a body without
        // parts gets friction 0.6 and no bounce.
        const auto n = static_cast<btScalar>(std::max<std::size_t>(b.children.size(), 1));
        rb.setFriction(b.children.empty() ? 0.6f : friction / n);
        rb.setRestitution(bounce / n);
    }

    void addBody(BodyRec& b) {
        const bool empty = b.compound->getNumChildShapes() == 0;
        const int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
        // A mask of 0 keeps a body without parts out of contacts and ray queries, while forces and
        // gravity still move it.
        const int mask = empty ? 0 : b.kinematic ? kMaskKinematic : kMaskDynamic;
        world.addRigidBody(b.rb.get(), group, mask);
        b.rb->setActivationState(DISABLE_DEACTIVATION);
        b.inWorld = true;
    }

    // May be called for a body already out of the world. The record and the Bullet body with its
    // velocities stay.
    void removeBody(BodyRec& b) {
        if (b.inWorld) world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }

    // The pose of a collider's shape in its body object's frame, from local transforms only,
    // so that the body's own motion never looks like a change.
    btTransform relativePose(const ColliderRec& c, const BodyRec& b) const {
        // Walks up from the collider, putting each parent's matrix in front, and stops below the
        // body. Rotation is collected apart, so that scales cannot distort it.
        Mat4 m(1.0f);
        Quat q{1, 0, 0, 0};
        for (const GameObject* o = c.obj; o && o != b.obj; o = o->transform().parent()) {
            m = localMatrix(o->transform()) * m;
            q = o->transform().localRotation() * q;
        }
        // Bullet's frame has no scale, so the body's own, its parents' included, is applied last:
        // a body scaled by 2 with a child at x = 1 and a centre at x = 0.5 gives 2 * 1.5 = 3.
        m = glm::scale(Mat4(1.0f), lossyScale(*b.obj)) * m;
        const Vec3 centre = c.key.type == ShapeType::Mesh ? Vec3(0) : c.key.center;
        return btTransform(bt(q), bt(Vec3(m * glm::vec4(centre, 1.0f))));
    }

    // Makes the compound anew from the body's wanted solid colliders, keeping the object's pose.
    // It leaves the body out of the world, so the caller must add it again.
    void rebuildCompound(BodyRec& b) {
        // Read before b.com changes: these reckon back from Bullet's centre with the old offset,
        // and centreFor() below goes forward with the new one. In another order the object would
        // jump.
        const Vec3 pos = b.objectPosition();
        const Quat rot = b.objectRotation();
        const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
        // Bullet keeps bounds and contacts made for the old shape, so the body leaves the world
        // before that shape is freed.
        removeBody(b);
        b.compound = std::make_unique<btCompoundShape>();
        for (ColliderRec* c : b.children) c->inCompound = false;
        b.children.clear();
        b.com = b.comp->centerOfMass_.value;
        b.scale = lossyScale(*b.obj);
        // Child poses count from the centre of mass, where Bullet's frame sits, hence the shift by
        // -com.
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
            b.children.push_back(&c);
            c.inCompound = true;
        }
        b.rb->setCollisionShape(b.compound.get());
        // Comes after the loop, because inertia, friction and bounciness are taken from the new
        // parts.
        applyMassProps(b);
        b.rb->setCenterOfMassTransform(b.centreFor(pos, rot));
        b.rb->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : v);
        b.rb->setAngularVelocity(b.kinematic ? btVector3(0, 0, 0) : w);
        b.dirty = false;
    }

    // Moves the centre of mass inside the body without moving the object.
    void moveCentreOfMass(BodyRec& b, Vec3 com) {
        const Vec3 pos = b.objectPosition();
        const Quat rot = b.objectRotation();
        const btVector3 w = b.rb->getAngularVelocity();
        // A point of a turning body moves at v + w x r, so the new centre has another velocity
        // than the old one: turning at (0, 2, 0) with the centre moved by (1, 0, 0) adds (0, 0,
        // -2). Without this the body's motion would change with its centre.
        const btVector3 v = b.rb->getLinearVelocity() + w.cross(bt(rot * (com - b.com)));
        b.com = com;
        const btTransform shift(btQuaternion::getIdentity(), bt(-com));
        for (int i = 0; i < static_cast<int>(b.children.size()); ++i)
            b.compound->updateChildTransform(i, shift * b.children[i]->rel, false);
        // The child updates above skip the bounds, so they are computed once here.
        b.compound->recalculateLocalAabb();
        b.rb->setCenterOfMassTransform(b.centreFor(pos, rot));
        if (!b.kinematic) b.rb->setLinearVelocity(v);
    }

    void pollBodies() {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            const PhysicsBody& comp = *b.comp;
            const bool wanted = b.obj->activeInHierarchy();
            const std::uint64_t v = b.obj->transform().version();
            // writeBack() and the move calls store the version after their own writes, so a
            // difference here means that something else moved the object.
            const bool moved = v != b.version;
            // A new scale changes the size and place of the parts, a plain move does not;
            // comparing the scales spares a moved body the costly rebuild.
            if (moved && lossyScale(*b.obj) != b.scale) b.dirty = true;
            if (moved) {
                // Moved by game code: a teleport for a dynamic body, the next target for a kinematic one.
                const btTransform t = b.centreFor(b.obj->transform().position(), b.obj->transform().rotation());
                b.rb->setWorldTransform(t);
                if (!b.kinematic) b.rb->setInterpolationWorldTransform(t);
                b.version = v;
            }
            // The rebuild also applies mass, constraints and centre of mass, so the finer checks
            // are needed only when there is none.
            if (b.dirty) {
                rebuildCompound(b);
            } else {
                if (comp.isKinematic_ != b.kinematic) {
                    const bool was = b.inWorld;
                    // Group and mask are given when a body is added, so a switch between kinematic
                    // and dynamic takes it out and puts it back.
                    removeBody(b);
                    applyMassProps(b);
                    if (was) addBody(b);
                } else if (comp.mass_ != b.mass || comp.constraints_ != b.constraints || comp.useGravity_ != b.gravity) {
                    applyMassProps(b);
                }
                if (comp.centerOfMass_.value != b.com) moveCentreOfMass(b, comp.centerOfMass_.value);
            }
            // Comes last, since a rebuild leaves the body out of the world.
            if (wanted && !b.inWorld) addBody(b);
            if (!wanted && b.inWorld) removeBody(b);
        }
    }

    void sync() {
        if (topologyDirty) rebuildTopology();
        pollColliders();
        if (topologyDirty) {  // a collider changed parents
            // One repeat is enough: the first poll has taken note of the new parents, so the
            // second does not ask for another regrouping on their account.
            rebuildTopology();
            pollColliders();
        }
        // Bodies come after colliders, because the collider poll marks the compounds to be
        // rebuilt.
        pollBodies();
    }

    // ---- one step ----

    void preStep(BodyRec& b) {
        PhysicsBody& comp = *b.comp;
        btRigidBody& rb = *b.rb;
        if (b.kinematic || !b.inWorld) {
            // Forces given to a body that cannot use them are dropped, not saved for later.
            comp.force_ = comp.torque_ = Vec3(0);
            return;
        }
        btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
        const int c = b.constraints;
        if (c & kFreezeRotation) {
            const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
            // Frozen turning is about the body's axes, but Bullet's velocity is in world axes. The
            // transpose of a rotation matrix is its inverse, so this goes into the body's frame,
            // and the line after the zeros comes back.
            btVector3 local = basis.transpose() * w;
            if (c & kFreezeRotationX) local.setX(0);
            if (c & kFreezeRotationY) local.setY(0);
            if (c & kFreezeRotationZ) local.setZ(0);
            w = basis * local;
        }
        // Frozen movement, unlike frozen turning, is along the world's axes.
        v *= rb.getLinearFactor();
        // Drag as a game engine applies it: stable for any value, unlike Bullet's (1 - d)^dt.
        v /= 1 + std::max(comp.drag_, 0.0f) * dt;
        // The divisor is at least 1, so the velocity shrinks but never turns round: a drag of 50
        // at a dt of 0.02 halves it, and one of 5000 leaves 1/101.
        w /= 1 + std::max(comp.angularDrag_, 0.0f) * dt;
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        if (comp.force_ != Vec3(0)) rb.applyCentralForce(bt(comp.force_));
        if (comp.torque_ != Vec3(0)) rb.applyTorque(bt(comp.torque_));
        comp.force_ = comp.torque_ = Vec3(0);
    }

    // The closest hit along a segment. Boxes are met exactly here: Bullet's iterative ray test
    // against convex shapes drifts by centimetres on a large box, which a suspension feels.
    struct RayQuery : btCollisionWorld::ClosestRayResultCallback {
        // An object the ray passes through, such as the body a wheel hangs on.
        const btCollisionObject* skip = nullptr;
        bool triggers = false;
        int child = -1;
        // Mutable, because the boxes are tested from needsCollision(), which is const.
        mutable btScalar boxFraction = 1;
        mutable const btCollisionObject* boxObject = nullptr;
        mutable btVector3 boxNormal{0, 1, 0};

        RayQuery(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        // Bullet asks this about objects whose bounds the ray meets. A lone box is tested right
        // here and then refused, so that Bullet's own test does not run on it. A box inside a
        // compound shows the compound's shape type and goes through Bullet.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == skip) return false;
            if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
            // The ray carries Bullet's default group 1, the same value as kGroupDynamic, so the
            // masks used here let it pass, except for the 0 of a body without parts.
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            if (o->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
            testBox(*o);
            return false;
        }
        // Slab test in the box's frame: for each axis it finds the stretch of the segment between
        // the two faces, and the ray is in the box where these stretches overlap. With half height
        // 1, a start at height 3 and a drop of 4, the faces are met at 0.5 and 1, so lo becomes
        // 0.5 and the axis is y.
        void testBox(const btCollisionObject& o) const {
            const auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
            const btVector3 h = box->getHalfExtentsWithMargin();
            // The pose has no scale, so a fraction along the segment means the same point in both
            // frames.
            const btTransform inv = o.getWorldTransform().inverse();
            const btVector3 a = inv * m_rayFromWorld;
            const btVector3 d = inv.getBasis() * (m_rayToWorld - m_rayFromWorld);
            btScalar lo = 0, hi = 1;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                // The ray runs parallel to this pair of faces, so there is nothing to divide by:
                // it misses unless it lies between them.
                if (std::fabs(d[i]) < 1e-12f) {
                    if (std::fabs(a[i]) > h[i]) return;
                    continue;
                }
                btScalar t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
                if (t1 > t2) std::swap(t1, t2);
                // The face entered last is the one really hit, so its axis gives the normal.
                if (t1 > lo) lo = t1, axis = i;
                hi = std::min(hi, t2);
                if (lo > hi) return;
            }
            if (axis < 0 || lo >= boxFraction) return;  // starts inside, or something nearer
            btVector3 n(0, 0, 0);
            // A ray going up the axis enters through the lower face, whose normal points down, and
            // the other way round.
            n[axis] = d[axis] > 0 ? -1 : 1;
            boxFraction = lo;
            boxObject = &o;
            boxNormal = o.getWorldTransform().getBasis() * n;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a part of a compound, Bullet gives shape part -1 and puts the child index in the
            // triangle index. A hit on a triangle mesh has a real shape part, so it yields -1
            // here.
            child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        // Folds the exact box hits into the result.
        void finish() {
            // The boxes and the other shapes were searched apart, and the nearer hit is chosen
            // here. So call this after rayTest() and before reading the result. On a tie Bullet's
            // own hit stays.
            if (!boxObject || (hasHit() && m_closestHitFraction <= boxFraction)) return;
            m_closestHitFraction = boxFraction;
            m_collisionObject = boxObject;
            m_hitNormalWorld = boxNormal;
            m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, boxFraction);
            child = -1;
        }
    };

    // For a body, the child index picks the part through BodyRec::children. Without a usable index
    // the first part stands for the body, and a body without parts gives null.
    Collider* colliderOfHit(const btCollisionObject* o, int child) const {
        if (!o) return nullptr;
        if (o->getUserIndex() == kSideBody) {
            auto* b = static_cast<BodyRec*>(o->getUserPointer());
            if (child >= 0 && child < static_cast<int>(b->children.size())) return b->children[child]->comp;
            return b->children.empty() ? nullptr : b->children.front()->comp;
        }
        return static_cast<ColliderRec*>(o->getUserPointer())->comp;
    }

    GameObject* objectOfHit(const btCollisionObject* o) const {
        if (o->getUserIndex() == kSideBody) return static_cast<BodyRec*>(o->getUserPointer())->obj;
        return static_cast<ColliderRec*>(o->getUserPointer())->obj;
    }

    // The mass felt at a point pushed along the unit vector d: its inverse sums what the push does
    // to the movement and to the turning. An inverse mass of 0.001 with the push through the
    // centre gives 1000. A body that cannot give way in that direction yields 1e9 instead of a
    // division by zero.
    static float effectiveMass(const btRigidBody& rb, const btVector3& rel, const btVector3& d) {
        const btVector3 lf = rb.getLinearFactor();
        const btVector3 rd = rel.cross(d);
        const btScalar k = rb.getInvMass() * (lf * d).dot(d) + rd.dot(rb.getInvInertiaTensorWorld() * rd);
        return k > 1e-9f ? 1 / k : 1e9f;
    }

    // Works in three passes. The first casts each active wheel's ray and counts the hits. The
    // second prepares suspension and tyres and adds the suspension pushes to a predicted motion of
    // the body. After the tyres are solved together, the third applies the forces and fills in the
    // wheel states.
    void stepWheels(BodyRec& b) {
        if (b.wheels.empty()) return;
        btRigidBody& rb = *b.rb;
        const Vec3 pos = b.objectPosition();
        const Quat rot = b.objectRotation();
        const Vec3 up = rot * kUp;
        int grounded = 0;
        for (WheelRec* w : b.wheels) {
            WheelCollider& wc = *w->comp;
            w->active = b.inWorld && wc.enabled() && w->obj->activeInHierarchy();
            w->hit = false;
            if (!w->active) continue;
            // As with colliders, the body's own moves cancel out, so the mount is worked out again
            // only when something between the body and the wheel changed.
            const std::uint64_t chain = w->obj->transform().version() - b.obj->transform().version();
            if (chain != w->chainVersion) {
                Mat4 m(1.0f);
                Quat q{1, 0, 0, 0};
                for (const GameObject* o = w->obj; o && o != b.obj; o = o->transform().parent()) {
                    m = localMatrix(o->transform()) * m;
                    q = o->transform().localRotation() * q;
                }
                m = glm::scale(Mat4(1.0f), lossyScale(*b.obj)) * m;
                w->mount = Vec3(m * glm::vec4(wc.center, 1.0f));
                w->relRot = q;
                w->chainVersion = chain;
            }
            const Vec3 from = pos + rot * w->mount;
            // The ray runs from the mount to the tyre's lowest point with the spring fully out: a
            // travel of 0.3 and a radius of 0.35 give 0.65, and a hit at fraction 0.8 lies 0.52
            // away.
            const float reach = std::max(wc.suspensionDistance, 0.0f) + std::max(wc.radius, 0.0f);
            const btVector3 a = bt(from), z = bt(from - up * reach);
            RayQuery ray(a, z);
            ray.skip = &rb;
            world.rayTest(a, z, ray);
            ray.finish();
            if (!ray.hasHit()) continue;
            w->hit = true;
            w->distance = ray.m_closestHitFraction * reach;
            w->point = gv(ray.m_hitPointWorld);
            btVector3 n = ray.m_hitNormalWorld;
            w->normal = n.length2() > 1e-12f ? gv(n.normalized()) : up;
            w->ground = ray.m_collisionObject;
            w->groundChild = ray.child;
            ++grounded;
        }
        const btVector3 com = rb.getCenterOfMassPosition();
        // The body's motion this step without its tyres: what they have to hold or drive against.
        wheel::BodyMotion motion;
        const btVector3 lf = rb.getLinearFactor();
        motion.inverseMass = rb.getInvMass();
        motion.linearFactor = gv(lf);
        const btMatrix3x3& ii = rb.getInvInertiaTensorWorld();
        // Bullet's matrix is indexed by row and the model's by column, hence the swapped indices.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) motion.inverseInertia[c][r] = ii[r][c];
        // Bullet adds gravity and forces inside stepSimulation(), which has not run yet, so their
        // effect over dt is added by hand here.
        motion.velocity = gv(rb.getLinearVelocity() + (rb.getGravity() + rb.getTotalForce() * rb.getInvMass()) * lf * dt);
        motion.angularVelocity = gv(rb.getAngularVelocity() + ii * rb.getTotalTorque() * dt);

        // Sized before the loop, because tyres holds pointers into it: it must not grow until the
        // solve and the last pass are done.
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
            in.forward = rot * (w->relRot * (angleAxis(wc.steerAngle, kUp) * kForward));
            Vec3 groundVelocity(0);
            if (w->hit) {
                in.hitDistance = w->distance;
                in.normal = w->normal;
                const btVector3 rel = bt(w->point) - com;
                // Null for a static, which is a plain collision object; the ground's velocity then
                // stays zero.
                if (const btRigidBody* g = btRigidBody::upcast(w->ground))
                    groundVelocity = gv(g->getVelocityInLocalPoint(bt(w->point) - g->getCenterOfMassPosition()));
                in.velocity = gv(rb.getVelocityInLocalPoint(rel)) - groundVelocity;
                // The wheels on the ground share the body between them: an effective mass of 1200
                // over four wheels leaves 300 for each.
                in.massUp = effectiveMass(rb, rel, bt(up)) / static_cast<float>(grounded);
            }
            wheel::Prepared& p = prepared[i];
            p = wheel::prepare(wc, b.comp->wheelModel_, w->omega, in);
            if (!p.grounded) continue;
            p.tyre.arm = w->point - gv(com);
            p.tyre.groundVelocity = groundVelocity;
            // Force times time is an impulse. Adding the suspension impulses before the solve lets
            // the tyres work against a motion that already contains them.
            const Vec3 push = p.normal * (p.load * dt);
            motion.velocity += motion.inverseMass * (motion.linearFactor * push);
            motion.angularVelocity += motion.inverseInertia * glm::cross(p.tyre.arm, push);
            tyres.push_back(&p.tyre);
        }
        wheel::solveTyres(motion, tyres, dt);

        for (std::size_t i = 0; i < b.wheels.size(); ++i) {
            WheelRec* w = b.wheels[i];
            WheelCollider& wc = *w->comp;
            auto& st = wc.state;
            if (!w->active) {
                // An idle wheel loses its old contact but keeps its rpm and spin angle.
                st.grounded = false;
                st.hit = {};
                st.compression = 0;
                continue;
            }
            const wheel::Output out = wheel::finish(wc, b.comp->wheelModel_, w->omega, prepared[i], dt);
            if (out.grounded && !b.kinematic) {
                rb.applyForce(bt(out.force), bt(w->point) - com);
                // The ground gets the opposite force at the same point, about its own centre of
                // mass, unless it is a static or kinematic object that forces cannot move.
                if (auto* g = const_cast<btRigidBody*>(btRigidBody::upcast(w->ground)); g && !g->isStaticOrKinematicObject())
                    g->applyForce(bt(-out.force), bt(w->point) - g->getCenterOfMassPosition());
            }
            // Radians per second to turns per minute: 10 gives about 95.5.
            st.rpm = w->omega * 60.0f / (2 * kPi);
            st.grounded = out.grounded;
            st.compression = out.compression;
            // One rpm is 6 degrees a second, so 60 rpm at a dt of 0.02 adds 7.2. fmod keeps the
            // sign, so an angle of -10 after rolling backwards is brought to 350 below.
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
            } else {
                st.hit = {};
            }
        }
    }

    void writeBack() {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            // A kinematic body takes its pose from its transform, so there is nothing to write
            // back, and a body out of the world was not moved by Bullet.
            if (!b.inWorld || b.kinematic) continue;
            b.obj->transform().setPositionAndRotation(b.objectPosition(), b.objectRotation());
        }
        // Done after all poses are written, since moving one object can raise the version of a
        // body further down its tree. With an older version stored, the next pollBodies() would
        // take the step's own result for a teleport.
        for (auto& up : bodies) up->version = up->obj->transform().version();
    }

    // ---- contacts and triggers ----

    struct Side {
        BodyRec* body = nullptr;
        ColliderRec* collider = nullptr;
        bool trigger = false;
        GameObject* obj = nullptr;
    };

    // The user index tells which record type the user pointer holds, and the cast relies on it. A
    // new kind of object must be handled here as well as in colliderOfHit() and objectOfHit().
    static Side sideOf(const btCollisionObject* o) {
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

    // Ordering by id gives two objects the same pair whichever way round Bullet lists them.
    // Trigger pairs are left unordered, because the volume must stay first.
    static Pair makePair(GameObject* x, GameObject* y, bool ordered) {
        if (ordered && y->id() < x->id()) std::swap(x, y);
        return {x->id(), y->id(), x, y};
    }

    // Needs touching and inside as the last step left them, sorted. A pair found there stays on
    // any contact point; a new solid pair needs a gap of at most 0.005 and a new trigger pair a
    // gap of 0 or less. So with a contact point at 0.01, an old solid pair goes on but a new one
    // does not start.
    void gatherPairs(std::vector<Pair>& touch, std::vector<Pair>& in) {
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int np = m->getNumContacts();
            // A manifold can outlast its contact points while the bounds still overlap.
            if (np == 0) continue;
            btScalar closest = BT_LARGE_FLOAT;
            for (int k = 0; k < np; ++k) closest = std::min(closest, m->getContactPoint(k).getDistance());
            const Side a = sideOf(m->getBody0()), b = sideOf(m->getBody1());
            if (a.trigger || b.trigger) {
                if (a.trigger && b.trigger) continue;
                const Side& t = a.trigger ? a : b;
                const Side& o = a.trigger ? b : a;
                // Volumes report bodies only, and not the body they belong to.
                if (!o.body || t.collider->body == o.body) continue;
                const Pair p = makePair(t.obj, o.obj, false);
                if (closest <= 0 || std::binary_search(inside.begin(), inside.end(), p)) in.push_back(p);
            } else {
                if ((!a.body && !b.body) || a.obj == b.obj) continue;
                const Pair p = makePair(a.obj, b.obj, true);
                if (closest <= kTouchDistance || std::binary_search(touching.begin(), touching.end(), p))
                    touch.push_back(p);
            }
        }
        for (auto* v : {&touch, &in}) {
            // Two objects can share several manifolds, for example through several colliders.
            // unique() needs equal pairs side by side, and the searches and set differences need
            // the lists sorted.
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
    }

    template <class F>
    static void tell(GameObject* o, F&& call) {
        // An earlier call in the same round may have destroyed the object or switched it off.
        if (!o->alive() || !o->activeInHierarchy()) return;
        const auto& comps = o->components();
        // A call may add or remove components, so the loop goes by index and checks the size
        // again: components added meanwhile are not called this time, and a shorter list is not
        // read past its end.
        const std::size_t n = comps.size();
        for (std::size_t i = 0; i < n && i < comps.size(); ++i) call(*comps[i]);
    }

    void reportContacts() {
        // The lists live on between steps so that steady play allocates nothing here.
        stepTouch.clear();
        stepIn.clear();
        newTouch.clear();
        newIn.clear();
        gatherPairs(stepTouch, stepIn);
        // What is in this step's list but not in the last one has just begun; pairs that go on are
        // not told again.
        std::set_difference(stepTouch.begin(), stepTouch.end(), touching.begin(), touching.end(), std::back_inserter(newTouch));
        std::set_difference(stepIn.begin(), stepIn.end(), inside.begin(), inside.end(), std::back_inserter(newIn));
        // Swapped before game code is called, so that the stored state is complete by then. The
        // loops below walk newTouch and newIn, which clear() leaves alone, should a call unload
        // the scene.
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

    void step(float stepDt) {
        dt = stepDt;
        sync();
        for (auto& b : bodies) preStep(*b);
        // A second loop, because a wheel reads the velocity of the body it stands on, which must
        // already have its drag.
        for (auto& b : bodies) stepWheels(*b);
        // One engine step is one Bullet step: no substeps, no interpolation.
        world.stepSimulation(stepDt, 0, stepDt);
        // Comes before the contact calls, so that game code sees the new poses there.
        writeBack();
        reportContacts();
    }

    // Removes the object's records at once instead of at the next regrouping, because Bullet and
    // other records hold plain pointers to them.
    void forget(GameObject& o) {
        bool any = false;
        for (auto& up : o.components()) {
            const Component* c = up.get();
            if (auto* b = dynamic_cast<const PhysicsBody*>(c); b && b->rec_) {
                BodyRec* rec = b->rec_;
                destroyBody(*rec);
                // Wheels and colliders on child objects outlive the body, so their pointers to its
                // record are cleared before it is freed.
                for (auto& w : wheels)
                    if (w->body == rec) w->body = nullptr;
                for (auto& col : colliders)
                    if (col->body == rec) col->body = nullptr;
                bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == rec; }),
                             bodies.end());
                any = true;
            } else if (ColliderRec* rec = colliderOf.find(c)) {
                removeStandalone(*rec);
                rec->wanted = false;
                // Its shape goes with it: take it out of any compound now, before Bullet looks again.
                for (auto& b2 : bodies) {
                    auto& ch = b2->children;
                    if (std::find(ch.begin(), ch.end(), rec) != ch.end()) {
                        // The collider is still in the list; without a body, the rebuild passes
                        // over it.
                        rec->body = nullptr;
                        rebuildCompound(*b2);
                        // The rebuild left the body out of the world.
                        if (b2->obj->activeInHierarchy()) addBody(*b2);
                    }
                }
                // The index entry goes before the record it points to is freed.
                colliderOf.erase(c);
                colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == rec; }),
                                colliders.end());
                any = true;
            } else if (WheelRec* rec = wheelOf.find(c)) {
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
        // Colliders and wheels that lost their body are grouped again at the next sync(), perhaps
        // under a body higher up.
        if (any) topologyDirty = true;
    }
};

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

// Syncs at once, so that ray queries made before the first step already meet the scene.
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

void PhysicsSystem::objectDestroyed(Engine& engine, GameObject& o) {
    impl_->engine = &engine;
    impl_->forget(o);
}

// The direction need not have unit length. The world is synced first only if the grouping is out
// of date; otherwise poses written to transforms since the last sync() are not seen yet.
// passThrough leaves out the body on that very object, not one on a parent.
bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
                            const GameObject* passThrough) {
    if (impl_->engine && impl_->topologyDirty) impl_->sync();
    const float len = glm::length(direction);
    // Written as a negation so that a NaN distance is refused too.
    if (len < 1e-9f || !(maxDistance > 0)) return false;
    const Vec3 d = direction / len;
    const btVector3 a = bt(origin), z = bt(origin + d * maxDistance);
    Impl::RayQuery ray(a, z);
    ray.triggers = hitTriggers;
    if (passThrough)
        if (auto* b = passThrough->getComponent<PhysicsBody>(); b && b->rec_) ray.skip = b->rec_->rb.get();
    impl_->world.rayTest(a, z, ray);
    ray.finish();
    if (!ray.hasHit()) return false;
    hit.point = gv(ray.m_hitPointWorld);
    const btVector3 n = ray.m_hitNormalWorld;
    // Falls back to the direction facing the ray if the normal is too short to normalise.
    hit.normal = n.length2() > 1e-12f ? gv(n.normalized()) : -d;
    hit.distance = ray.m_closestHitFraction * maxDistance;
    hit.collider = impl_->colliderOfHit(ray.m_collisionObject, ray.child);
    hit.object = impl_->objectOfHit(ray.m_collisionObject);
    return true;
}

std::size_t PhysicsSystem::bodyCount() const {
    std::size_t n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

// Counts colliders that have an object of their own in the world, trigger volumes included; parts
// of a body's compound are not counted.
std::size_t PhysicsSystem::staticColliderCount() const {
    std::size_t n = 0;
    for (auto& c : impl_->colliders) n += c->inWorld ? 1 : 0;
    return n;
}

btDiscreteDynamicsWorld& PhysicsSystem::world() { return impl_->world; }

// Finds nothing if the engine has no physics system.
bool raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
             const GameObject* passThrough) {
    auto* p = engine.system<PhysicsSystem>();
    return p && p->raycast(origin, direction, maxDistance, hit, hitTriggers, passThrough);
}

// ---- PhysicsBody ----

Vec3 PhysicsBody::velocity() const { return rec_ ? gv(rec_->rb->getLinearVelocity()) : velocity_; }

// Without a record the value waits in velocity_, from which createBody() starts the Bullet body.
void PhysicsBody::setVelocity(Vec3 v) {
    if (rec_ && !rec_->kinematic) rec_->rb->setLinearVelocity(bt(v));
    else velocity_ = v;
}

Vec3 PhysicsBody::angularVelocity() const { return rec_ ? gv(rec_->rb->getAngularVelocity()) : angularVelocity_; }

void PhysicsBody::setAngularVelocity(Vec3 w) {
    if (rec_ && !rec_->kinematic) rec_->rb->setAngularVelocity(bt(w));
    else angularVelocity_ = w;
}

// Forces add up until the next step, where preStep() uses the sum once and clears it, so a lasting
// force must be given again for each step.
void PhysicsBody::addForce(Vec3 force) {
    if (!isKinematic_) force_ += force;
}

void PhysicsBody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
    if (isKinematic_) return;
    // Without a record, the centre is worked out from the transform the same way centreFor() does
    // it.
    const Vec3 com = rec_ ? gv(rec_->rb->getCenterOfMassPosition())
                          : gameObject().transform().position() + gameObject().transform().rotation() * centerOfMass_.value;
    force_ += force;
    // The lever arm runs from the centre of mass: a force of (0, 10, 0) applied 1 along x from it
    // adds a torque of (0, 0, 10).
    torque_ += glm::cross(worldPoint - com, force);
}

Vec3 PhysicsBody::position() const { return rec_ ? rec_->objectPosition() : gameObject().transform().position(); }

Quat PhysicsBody::rotation() const { return rec_ ? rec_->objectRotation() : gameObject().transform().rotation(); }

// Turns the body about the object's origin, not its centre of mass: the origin stays in place and
// centreFor() moves the centre to fit.
void PhysicsBody::moveRotation(Quat q) {
    q = glm::normalize(q);
    if (!rec_ || rec_->kinematic) {  // a kinematic body follows its transform at the next step
        gameObject().transform().setRotation(q);
        return;
    }
    const btTransform t = rec_->centreFor(rec_->objectPosition(), q);
    rec_->rb->setWorldTransform(t);
    rec_->rb->setInterpolationWorldTransform(t);
    // The inertia in world axes depends on the orientation, so it is worked out again for the new
    // one.
    rec_->rb->updateInertiaTensor();
    gameObject().transform().setRotation(q);
    // Read after the write, so that pollBodies() does not take this change for a move by game code
    // and place the body again.
    rec_->version = gameObject().transform().version();
}

void PhysicsBody::movePosition(Vec3 p) {
    if (!rec_ || rec_->kinematic) {
        gameObject().transform().setPosition(p);
        return;
    }
    // The rotation stays as it is, so the inertia in world axes still holds; the velocities are
    // left alone.
    const btTransform t = rec_->centreFor(p, rec_->objectRotation());
    rec_->rb->setWorldTransform(t);
    rec_->rb->setInterpolationWorldTransform(t);
    gameObject().transform().setPosition(p);
    rec_->version = gameObject().transform().version();
}

}  // namespace bc

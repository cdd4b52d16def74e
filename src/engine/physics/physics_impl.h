#pragma once
// The physics system's state and its parts; each part's calls live in a file of their own:
// topology.cpp (records and their regrouping), told_changes.cpp (what game code told),
// shapes.cpp, compound.cpp (bodies and their compound shapes), wheel_step.cpp, contacts.cpp,
// queries.cpp and physics_system.cpp (the Bullet world and one step). Private to the folder.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/physics_records.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/record_index.h"
#include "engine/physics/wheel_model.h"

namespace bc {

struct Mesh;
namespace detail {
struct RayQuery;
}

using namespace detail;

struct PhysicsSystem::Impl final : PoseFollower {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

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
    // Colliders and bodies that game code may have changed since the last step: every one
    // after the records were regrouped, else those it told of.
    bool allDirty = true;
    std::vector<ColliderRec*> dirty;
    bool allBodiesDirty = true;
    std::vector<BodyRec*> dirtyBodies;
    bool writingBack = false;  // the step's own writes of body poses are no news to it
    bool reparented = false;  // an object changed parents since the last look
    // The objects whose pose a collider or a body follows (its own and its ancestors', only up
    // to its body for a part of a compound) and, for each, those that follow it.
    struct Follow {
        GameObject* obj = nullptr;
        std::uint32_t first = 0, count = 0;
    };
    struct Follower {  // one of the two
        ColliderRec* collider = nullptr;
        BodyRec* body = nullptr;
    };
    std::vector<Follow> follows;
    std::vector<Follower> followers;
    std::vector<std::pair<GameObject*, Follower>> followScratch;
    bool followsDirty = false;
    std::vector<Pair> touching, inside;  // as of the last step
    std::vector<Pair> stepTouch, stepIn, newTouch, newIn;  // scratch of reportContacts
    std::vector<wheel::Prepared> prepared;  // scratch for the wheels of one body
    std::vector<wheel::Tyre*> tyres;
    Engine* engine = nullptr;
    float dt = Time::kFixedDeltaTime;

    Impl();
    ~Impl() { clear(); }
    void clear();

    // ---- physics_system.cpp: one step ----
    void step(float stepDt);
    void preStep(BodyRec& b);
    void writeBack();

    // ---- topology.cpp: records and their regrouping ----
    // Matches records to the physics components of the live objects, in creation order, and
    // groups colliders and wheels under their bodies.
    void rebuildTopology();
    static std::unique_ptr<ColliderRec> makeColliderRec(Collider& col, GameObject& o);
    std::unique_ptr<BodyRec> createBody(PhysicsBody& comp, GameObject& o);
    void destroyBody(BodyRec& b);
    void removeStandalone(ColliderRec& c);
    static BodyRec* bodyFor(GameObject* o);
    void forget(GameObject& o);

    // ---- told_changes.cpp: what game code changed and told ----
    void componentChanged(const Component& comp);
    void activeChanged(const GameObject& o);
    void reparentedObject(const GameObject& o);
    void poseWritten(std::uint32_t slot) override;
    void markDirty(ColliderRec& c);
    void markBody(BodyRec& b);
    // The body's compound is to be made again.
    void reshapeBody(BodyRec& b);
    // The colliders on `o` and under it.
    void markTree(const GameObject& o);
    // Before records go: the list may hold them.
    void forgetDirty();
    void rebuildFollows();
    void unfollowAll();
    // Brings Bullet up to the changes: colliders first, then bodies.
    void sync();
    // ---- queries.cpp ----
    // The hit a finished ray query found, as game code sees it.
    bool takeHit(detail::RayQuery& ray, Vec3 direction, float maxDistance, RaycastHit& hit) const;
    // A ray's or a swept ball's hit, `fraction` of the way along a cast of unit `direction`.
    void fillHit(const btCollisionObject* o, int child, const btVector3& point, const btVector3& normal,
                 btScalar fraction, Vec3 direction, float maxDistance, RaycastHit& hit) const;
    // Casts the queries' segments together, each meeting what world.rayTest would for it alone.
    void castTogether(detail::RayQuery* const* queries, std::size_t count);
    // Nodes still to walk in a batch of ray casts, with the rays that enter each.
    std::vector<std::pair<const btDbvtNode*, std::uint32_t>> rayStack;
    // Looks at the colliders game code changed (all of them after a regrouping), in their order.
    void pollColliders();
    void followCollider(ColliderRec& c, bool reparented);
    void pollBodies();
    void followBody(BodyRec& b);

    // ---- shapes.cpp ----
    ShapeKey keyOf(const ColliderRec& c, bool convexMesh) const;
    // Whether the collider's fields still give the shape it has, without copying them.
    bool keyHolds(const ColliderRec& c, bool convexMesh) const;
    std::shared_ptr<btCollisionShape> makeShape(const ShapeKey& k);
    std::shared_ptr<btCollisionShape> meshShape(const std::string& name, const Mesh& mesh, Vec3 s);
    // World pose of a standalone collider: its object, moved by its centre.
    btTransform standalonePose(const ColliderRec& c) const;

    // ---- compound.cpp: bodies, their compounds and masses ----
    static btVector3 inertiaFor(const BodyRec& b, float mass);
    void applyMassProps(BodyRec& b);
    void addBody(BodyRec& b);
    void removeBody(BodyRec& b);
    // The pose of a collider's shape in its body object's frame, from local transforms only,
    // so that the body's own motion never looks like a change.
    btTransform relativePose(const ColliderRec& c, const BodyRec& b) const;
    void rebuildCompound(BodyRec& b);
    // Moves the centre of mass inside the body without moving the object.
    void moveCentreOfMass(BodyRec& b, Vec3 com);

    // ---- wheel_step.cpp ----
    static float effectiveMass(const btRigidBody& rb, const btVector3& rel, const btVector3& d);
    void stepWheels(BodyRec& b);

    // ---- contacts.cpp ----
    void gatherPairs(std::vector<Pair>& touch, std::vector<Pair>& in);
    void reportContacts();

    // ---- queries.cpp ----
    Collider* colliderOfHit(const btCollisionObject* o, int child) const;
    GameObject* objectOfHit(const btCollisionObject* o) const;
};

}  // namespace bc

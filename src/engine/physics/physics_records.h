#pragma once
// The physics system's records of bodies, colliders and wheels, and the conversions between
// the game's and Bullet's vectors. Private to the physics folder.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_body.h"
#include "platform/engine.h"

namespace bc::detail {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 gv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat gq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Broadphase groups: statics meet moving bodies only; trigger volumes meet bodies only.
enum : int { kGroupDynamic = 1, kGroupStatic = 2, kGroupKinematic = 4, kGroupTrigger = 16 };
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

inline Vec3 lossyScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* p = &o; p; p = p->transform().parent()) s *= glm::abs(p->transform().localScale());
    return s;
}

inline Mat4 localMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.localRotation());
    m[0] *= t.localScale().x;
    m[1] *= t.localScale().y;
    m[2] *= t.localScale().z;
    m[3] = glm::vec4(t.localPosition(), 1.0f);
    return m;
}


enum class ShapeType { Plain, Box, Sphere, Capsule, Mesh };

// The values a collider's Bullet shape is made from; a change rebuilds it. What every step
// compares comes first, the mesh name last.
struct ShapeKey {
    ShapeType type = ShapeType::Box;
    bool trigger = false;
    float friction = 0, bounciness = 0;
    Vec3 center{0, 0, 0}, size{0, 0, 0}, scale{1, 1, 1};
    float radius = 0, height = 0;
    int direction = 1;
    std::string mesh;
};

struct BodyRec;

// What is read for a collider told of leads, so that it shares few cache lines.
struct ColliderRec {
    Collider* comp = nullptr;
    GameObject* obj = nullptr;
    BodyRec* body = nullptr;  // the body whose compound it is part of, or whose pose a trigger follows
    std::uint64_t version = ~0ull;  // of its transform (standalone)
    ShapeType type = ShapeType::Box;
    bool keyValid = false;
    bool queued = false;  // on the list of colliders to look at in the next step
    bool followsAsPart = false;  // follows the objects up to its body only
    bool off = false;  // its component switched off, as last told
    std::uint32_t index = 0;  // in the system's list, the order they are looked at in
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
    std::vector<ColliderRec*> children;
    std::vector<WheelRec*> wheels;
    bool inWorld = false;
    bool dirty = true;  // the compound must be rebuilt
    bool queued = false;  // on the list of bodies to look at in the next step
    std::uint32_t index = 0;  // in the system's list
    // As applied to Bullet.
    bool kinematic = false, gravity = true;
    float mass = -1;
    int constraints = -1;
    Vec3 com{0, 0, 0}, scale{1, 1, 1};
    std::uint64_t version = ~0ull;

    Vec3 objectPosition() const {
        const btTransform& t = rb->getWorldTransform();
        return gv(t.getOrigin()) - gq(t.getRotation()) * com;
    }
    Quat objectRotation() const { return gq(rb->getWorldTransform().getRotation()); }
    btTransform centreFor(Vec3 p, Quat q) const { return btTransform(bt(q), bt(p + q * com)); }
};

struct MeshShape {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::shared_ptr<btBvhTriangleMeshShape> shape;
};

struct Pair {
    ObjectId a = 0, b = 0;
    GameObject* oa = nullptr;
    GameObject* ob = nullptr;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};

}  // namespace bc::detail

// Collider shapes: the values they are made from, and Bullet shapes made from them.
#include "engine/physics/physics_impl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/mesh/mesh_library.h"

namespace bc {

// Turns a collider's fields into a ShapeKey, checks whether a stored key still fits them, and
// builds the Bullet shape from a key. followCollider asks keyHolds first, so a standalone collider
// whose values and scale stand keeps the shape it has. keyOf and keyHolds must normalise fields
// alike, and c.scale must be current before either runs, since the key carries it. Triangle meshes
// are shared through meshCache, while the other shapes are made anew on each call.
ShapeKey PhysicsSystem::Impl::keyOf(const ColliderRec& c, bool convexMesh) const {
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
            k.direction = std::clamp(cap->direction, 0, 2);
            break;
        }
        case ShapeType::Mesh:
            k.mesh = static_cast<const MeshCollider*>(col)->mesh, k.direction = convexMesh ? 1 : 0;
            break;
    }
    return k;
}

// Compares field by field instead of building a second key. A field added to keyOf must be
// compared here too, or a change to it would leave the old shape in use.
bool PhysicsSystem::Impl::keyHolds(const ColliderRec& c, bool convexMesh) const {
    const ShapeKey& k = c.key;
    const Collider* col = c.comp;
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
            // Clamped as in keyOf: a direction of 5 is stored as 2, and compared raw it would
            // never match.
            return k.center == cap->center && k.radius == cap->radius && k.height == cap->height &&
                   k.direction == std::clamp(cap->direction, 0, 2);
        }
        case ShapeType::Mesh:
            return k.direction == (convexMesh ? 1 : 0) && k.mesh == static_cast<const MeshCollider*>(col)->mesh;
    }
    return false;
}

std::shared_ptr<btCollisionShape> PhysicsSystem::Impl::makeShape(const ShapeKey& k) {
    const Vec3 s = k.scale;
    switch (k.type) {
        case ShapeType::Plain:
        case ShapeType::Box: {
            // Bullet wants half extents. Size (2, 1, 0) at scale (-1, 1, 1) gives (1, 0.5, 0.001):
            // the sign is dropped and a flat box keeps some thickness.
            const Vec3 h = glm::max(glm::abs(k.size * s) * 0.5f, Vec3(1e-3f));
            auto box = std::make_shared<btBoxShape>(bt(h));
            // The margin must stay well inside a thin box: a smallest half extent of 0.1 gives
            // 0.02, and from 0.2 upwards it is 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            return box;
        }
        case ShapeType::Sphere:
            // A sphere can't be stretched, so the largest axis scale counts: radius 0.5 at scale
            // (1, 3, 2) gives 1.5.
            return std::make_shared<btSphereShape>(std::max(1e-3f, std::fabs(k.radius) * std::max({s.x, s.y, s.z})));
        case ShapeType::Capsule: {
            const int a = k.direction;
            const float across = a == 0 ? std::max(s.y, s.z) : a == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            const float r = std::max(1e-3f, std::fabs(k.radius) * across);
            // Bullet's capsule length leaves out the two round caps. Along y, height 2 and radius
            // 0.5 at scale (2, 3, 1) give r = 1 and len = 2 * 3 - 2 = 4. A height shorter than the
            // caps gives 0, which is a sphere.
            const float len = std::max(0.0f, std::fabs(k.height) * s[a] - 2 * r);
            if (a == 0) return std::make_shared<btCapsuleShapeX>(r, len);
            if (a == 2) return std::make_shared<btCapsuleShapeZ>(r, len);
            return std::make_shared<btCapsuleShape>(r, len);
        }
        case ShapeType::Mesh: {
            const Mesh* mesh = MeshLibrary::instance().find(k.mesh);
            // With no shape, followCollider makes no collision object and the collider stays out
            // of the world.
            if (!mesh || mesh->triangleCount() == 0) return nullptr;
            if (k.direction == 1) {  // on a moving body: its convex hull
                auto hull = std::make_shared<btConvexHullShape>();
                for (Vec3 p : mesh->positions) hull->addPoint(bt(p * s), false);
                // Adding points with false skips the bounds update per point, so it has to be done
                // once here.
                hull->recalcLocalAabb();
                return hull;
            }
            return meshShape(k.mesh, *mesh, s);
        }
    }
    return nullptr;
}

std::shared_ptr<btCollisionShape> PhysicsSystem::Impl::meshShape(const std::string& name, const Mesh& mesh, Vec3 s) {
    char key[96];
    // %a writes a float exactly, so two colliders share an entry only if their scales are equal to
    // the last bit.
    std::snprintf(key, sizeof key, "|%a|%a|%a", s.x, s.y, s.z);
    const std::string id = name + key;
    auto& entry = meshCache[id];
    if (!entry) {
        entry = std::make_unique<MeshShape>();
        for (Vec3 p : mesh.positions) entry->vertices.insert(entry->vertices.end(), {p.x * s.x, p.y * s.y, p.z * s.z});
        for (auto i : mesh.indices) entry->indices.push_back(static_cast<int>(i));
        // Bullet keeps pointers into these vectors and copies nothing, so they must be full before
        // this line and must not grow afterwards. The cache entry owns them and has to outlive the
        // shape handed out.
        entry->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh.triangleCount()), entry->indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(mesh.positions.size()), entry->vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        entry->shape = std::make_shared<btBvhTriangleMeshShape>(entry->array.get(), true);
    }
    return entry->shape;
}

// Needs c.key set first. The scale is already in the shape, so only rotation and position go to
// Bullet, but the centre passes through the whole transform: centre (1, 0, 0) on an unrotated
// object at (5, 0, 0) with scale 2 lands at (7, 0, 0).
btTransform PhysicsSystem::Impl::standalonePose(const ColliderRec& c) const {
    const Transform& t = c.obj->transform();
    const Vec3 p = c.key.type == ShapeType::Mesh ? t.position() : t.transformPoint(c.key.center);
    return btTransform(bt(t.rotation()), bt(p));
}

}  // namespace bc

#pragma once
// The physics system: rigid bodies, compound colliders, static colliders and trigger volumes
// on Bullet, our own wheel model on Bullet ray casts, and the contact and trigger reports.
//
// One engine step is one Bullet step of the engine's fixed dt. Before it, the system follows
// what game code changed and told it of (enabled states, activation, parents, collider shapes,
// writes to the poses its colliders hang from) and the body fields; after it, body poses go
// back to the objects' transforms and new contacts are reported.
#include <cstddef>
#include <memory>

#include "engine/core/system.h"
#include "platform/physics.h"

class btDiscreteDynamicsWorld;

namespace bc {

class PhysicsSystem final : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    void physicsStep(Engine& engine, float dt) override;
    void sceneLoaded(Engine& engine) override;
    void sceneUnloading(Engine& engine) override;
    void componentAdded(Engine& engine, Component& c) override;
    void componentChanged(Engine& engine, Component& c) override;
    void activeChanged(Engine& engine, GameObject& o) override;
    void reparented(Engine& engine, GameObject& o) override;
    void objectDestroyed(Engine& engine, GameObject& o) override;

    // The nearest collider along the ray; see platform/physics.h.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers = false,
                 const GameObject* passThrough = nullptr);
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                    const GameObject* passThrough = nullptr);
    void raycastAll(const Ray* rays, std::size_t count, RaycastHit* hits, bool* found,
                    const GameObject* passThrough = nullptr);

    // Brings Bullet up to what game code changed since the last step; every step begins with
    // it. Public so that its cost can be measured on its own.
    void followChanges(Engine& engine);

    // For tests and benchmarks.
    std::size_t bodyCount() const;
    std::size_t staticColliderCount() const;
    btDiscreteDynamicsWorld& world();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bc

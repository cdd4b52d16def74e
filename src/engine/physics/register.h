#pragma once
// Physics and navigation for an engine: the component types and the two systems.
namespace bc {

class EngineLoop;

// "RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
// "WheelCollider" and "NavMeshAgent", with their scene fields. Safe to call more than once.
void registerPhysicsComponents();

// Adds the PhysicsSystem and the NavigationSystem to the engine, once.
void installPhysicsAndNavigation(EngineLoop& engine);

}  // namespace bc

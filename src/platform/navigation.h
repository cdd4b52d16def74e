#pragma once
// Navigation-mesh agents. The engine's navigation system (Recast and Detour) moves the object
// of an enabled agent towards its destination along the mesh, never faster than its speed.
#include <vector>

#include "platform/object.h"

namespace bc {

class Engine;

// Ground that agents keep off: its object's colliders stay solid but the navigation mesh
// leaves out the ground they cover, grown by `margin` metres each way across, so that paths
// and agents keep to the rest. Street furniture carries one, so that routes pass it with room
// to spare.
class NavigationArea : public Component {
public:
    bool walkable = true;
    float margin = 0;
};

class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;  // degrees per second
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;

    // Ignored while the agent is disabled.
    void setDestination(Vec3 d) {
        if (!enabled()) return;
        destination_ = d;
        hasDestination_ = true;
        ++destinationVersion_;
    }
    Vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    unsigned long destinationVersion() const { return destinationVersion_; }

    // Written by the navigation system.
    Vec3 velocity{0, 0, 0};

private:
    Vec3 destination_{0, 0, 0};
    bool hasDestination_ = false;
    unsigned long destinationVersion_ = 0;
};

// Path queries on the scene's navigation mesh (for the autopilot). The corners run from the
// mesh point nearest `from` to the one nearest `to`; false when there is no mesh, either
// point is off it, or the path stops short of `to`.
bool findNavPath(Engine& engine, Vec3 from, Vec3 to, std::vector<Vec3>& corners);
// The mesh point nearest `p` within `maxDistance`.
bool nearestNavPoint(Engine& engine, Vec3 p, Vec3& out, float maxDistance = 2.0f);

}  // namespace bc

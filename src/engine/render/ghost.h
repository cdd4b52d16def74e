#pragma once
// The ghost: a see-through copy of the bike at the poses of a recorded ride. It is drawn only:
// no object of the scene, so nothing in the world touches it or is changed by it.
#include <optional>
#include <span>
#include <vector>

#include "engine/render/frame_view.h"
#include "platform/engine.h"

namespace bc::render {

// Where the bike was at a moment of a ride, in game time since the level loaded.
struct GhostPose {
    float t = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

// The pose `t` seconds into the ride, between the two poses around it; none before the first
// or after the last.
std::optional<GhostPose> poseAt(std::span<const GhostPose> poses, float t);

// Appends the meshes of `bike` and what it carries but `leaveOut` (and what that carries), moved
// from where the bike is to `pose`, each see-through in a pale tone of its own colour.
void addGhostItems(const GameObject& bike, const GhostPose& pose, ObjectId leaveOut, std::vector<DrawItem>& items);

}  // namespace bc::render

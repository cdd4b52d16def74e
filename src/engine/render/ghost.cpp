#include "engine/render/ghost.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/presentation.h"

namespace bc::render {
namespace {

constexpr float kAlpha = 0.5f;

// Translation * rotation * scale, written out rather than multiplied.
Mat4 localMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.localRotation());
    const Vec3 s = t.localScale();
    m[0] *= s.x, m[1] *= s.y, m[2] *= s.z;
    m[3] = glm::vec4(t.localPosition(), 1.0f);
    return m;
}

// `model` is where `o` is drawn; each child's is built on its parent's, so no part walks up the
// bike's hierarchy again.
void addMeshes(const GameObject& o, const Mat4& model, ObjectId leaveOut, std::vector<DrawItem>& items) {
    if (!o.activeSelf() || o.id() == leaveOut) return;
    if (const auto* mr = o.getComponent<MeshRenderer>(); mr && mr->enabled()) {
        DrawItem item;
        item.mesh = mr->mesh;
        item.model = model;
        const Color c = mr->materials.empty() ? Color{1, 1, 1, 1} : mr->materials[0].color;
        // A glowing pale cyan over a trace of its own colour, so that it reads as no rider of this world.
        item.color = {0.35f + 0.2f * c.r, 0.8f + 0.2f * c.g, 0.8f + 0.2f * c.b, kAlpha};
        item.emission = 0.6f;
        item.translucent = true;
        items.push_back(std::move(item));
    }
    for (const GameObject* child : o.transform().children())
        addMeshes(*child, model * localMatrix(child->transform()), leaveOut, items);
}

}  // namespace

std::optional<GhostPose> poseAt(std::span<const GhostPose> poses, float t) {
    if (poses.empty() || t < poses.front().t || t > poses.back().t) return std::nullopt;
    const auto after = std::upper_bound(poses.begin(), poses.end(), t, [](float v, const GhostPose& p) { return v < p.t; });
    if (after == poses.end()) return poses.back();
    const GhostPose& b = *after;
    const GhostPose& a = *(after - 1);
    const float span = b.t - a.t;
    const float k = span > 0 ? (t - a.t) / span : 0;
    return GhostPose{t, glm::mix(a.position, b.position, k), glm::slerp(a.rotation, b.rotation, k)};
}

void addGhostItems(const GameObject& bike, const GhostPose& pose, ObjectId leaveOut, std::vector<DrawItem>& items) {
    auto poseMatrix = [](Vec3 p, Quat q) { return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(q); };
    const Transform& t = bike.transform();
    const Mat4 world = t.localToWorld();
    // The bike's own pose, its scale left out: the ghost is drawn at `pose` as the bike is at this.
    const Mat4 at = poseMatrix(Vec3(world[3]), t.rotation());
    addMeshes(bike, poseMatrix(pose.position, pose.rotation) * glm::inverse(at) * world, leaveOut, items);
}

}  // namespace bc::render

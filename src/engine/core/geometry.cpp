#include "platform/geometry.h"

#include <cmath>

namespace bc {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Quat angleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg, glm::normalize(axis)); }

Quat fromEuler(float x, float y, float z) {
    // About z first, then x, then y: the rightmost factor acts first.
    return angleAxis(y, kUp) * angleAxis(x, kRight) * angleAxis(z, kForward);
}

Vec3 toEuler(const Quat& q) {
    const Vec3 f = q * kForward;
    const Vec3 u = q * kUp;
    const Vec3 r = q * kRight;
    const float sx = glm::clamp(-f.y, -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: fold the roll into the heading.
        z = 0;
        y = std::atan2(-r.z, r.x);
    }
    return {wrap360(x / kDeg), wrap360(y / kDeg), wrap360(z / kDeg)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return identityRotation();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kRight, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: the local axes in world space
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace bc

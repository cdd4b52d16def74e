#pragma once
// Vectors, rotations and colours. Angles are degrees; local axes are x right, y up, z forward.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bc {

using Vec3 = glm::vec3;
using Quat = glm::quat;  // a * b turns by b first, then by a
using Mat4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Euler angles (x, y, z) turn about z, then about x, then about y.
Quat fromEuler(float x, float y, float z);
inline Quat fromEuler(Vec3 e) { return fromEuler(e.x, e.y, e.z); }
// The Euler angles of a rotation, each in [0, 360).
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, Vec3 axis);
// Rotation whose forward axis points along `forward` with `up` as near its up as it can be.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);
inline Quat identityRotation() { return Quat(1, 0, 0, 0); }

}  // namespace bc

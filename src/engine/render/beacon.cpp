#include "engine/render/beacon.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace bc::render {

DrawItem beaconItem(const GameObject& o, const Beacon& b, Vec3 eye, float clearDistance) {
    Vec3 base = o.transform().position();
    float h = std::max(b.height, 0.01f), d = 2 * std::max(b.radius, 0.01f);
    const float far = glm::distance(base, eye);
    if (clearDistance > 0 && far > clearDistance) {
        const float k = clearDistance / far;
        base = eye + (base - eye) * k;
        h *= k;
        d *= k;
    }
    // The library's cylinder lies along x; turned a quarter about z it stands, whatever the
    // object's own rotation.
    Mat4 m = glm::translate(Mat4(1.0f), base + Vec3{0, 0.5f * h, 0});
    m = glm::rotate(m, glm::radians(90.0f), Vec3{0, 0, 1});
    m = glm::scale(m, Vec3{h, d, d});
    return {"cylinder", m, b.color, std::clamp(b.emission, 0.0f, 1.0f), true, o.id(), "", true};
}

}  // namespace bc::render

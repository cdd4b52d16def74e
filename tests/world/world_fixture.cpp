/*
 * Tests a world point against an object's box collider in the object's local space.
 */
#include "world/world_fixture.h"

#include <cmath>

namespace bc::test {

bool insideBox(const GameObject& o, Vec3 p, float margin) {
    const BoxCollider* box = o.getComponent<BoxCollider>();
    if (!box) return false;
    const Vec3 local = o.transform().inverseTransformPoint(p) - box->center;
    // Size is the full extent: size 2 with margin 0.5 accepts offsets up to 1.5, inclusive.
    return std::fabs(local.x) <= box->size.x * 0.5f + margin && std::fabs(local.y) <= box->size.y * 0.5f + margin &&
           std::fabs(local.z) <= box->size.z * 0.5f + margin;
}

}  // namespace bc::test

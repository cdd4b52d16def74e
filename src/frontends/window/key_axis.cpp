/*
 * Moves the axis by at most rate times dt towards -1, 0 or 1, zeroing it first on a snapped
 * reversal.
 */
#include "frontends/window/key_axis.h"

#include "platform/mathf.h"

namespace bc {

void KeyAxis::advance(bool negative, bool positive, float dt) {
    if (!(dt > 0)) return;
    const float target = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
    if (rates_.snap && value_ * target < 0) value_ = 0;
    value_ = mathf::moveTowards(value_, target, (target == 0 ? rates_.settle : rates_.rise) * dt);
}

}  // namespace bc

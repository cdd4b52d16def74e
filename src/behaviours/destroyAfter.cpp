/*
 * Reaching destroyTime exactly is enough, so a lifetime of 0 ends at the first update.
 */
#include "behaviours/destroyAfter.h"

#include "platform/engine.h"

namespace bc {

void destroyAfter::update() {
    timer += engine().time().deltaTime;
    if (destroyTime <= timer) engine().destroy(&gameObject());
}

}  // namespace bc

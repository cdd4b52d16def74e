/*
 * Reads the player's position at each update, so the orbit's centre moves along.
 */
#include "behaviours/Rotate.h"

namespace bc {

void Rotate::update() {
    const Vec3 centre = player->transform().position();
    gameObject().transform().rotateAround(centre, kUp, 1.0f);
}

}  // namespace bc

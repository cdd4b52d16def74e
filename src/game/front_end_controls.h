#pragma once
// The game's part of what a front end is handed: the scene buttons that the pause, back and
// camera keys stand for, whether a round is on, the camera key's operation, and the help page's
// row for pausing.
#include "platform/front_end.h"

namespace bc {

void addGameControls(FrontEndControls& controls);

}  // namespace bc

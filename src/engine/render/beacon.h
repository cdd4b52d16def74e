#pragma once
// The draw item of a beacon: an upright translucent glowing column over its object.
#include "engine/render/frame_view.h"

namespace bc::render {

DrawItem beaconItem(const GameObject& o, const Beacon& b);

}  // namespace bc::render

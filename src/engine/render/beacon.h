#pragma once
// The draw item of a beacon: an upright translucent glowing column over its object.
#include "engine/render/frame_view.h"

namespace bc::render {

// Seen from `eye`. Beyond `clearDistance` the haze would swallow the column, so it is drawn
// as a smaller copy on the same line of sight at that distance: the same shape on the screen,
// hidden by what stands nearer.
DrawItem beaconItem(const GameObject& o, const Beacon& b, Vec3 eye, float clearDistance);

}  // namespace bc::render

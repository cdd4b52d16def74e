#pragma once
// The kit's part of what a front end is handed: the on-screen driving controls and their
// handlers, the dashboard, and the help page's rows for riding and the camera.
#include "platform/front_end.h"

namespace bc {

void addKitControls(FrontEndControls& controls);

}  // namespace bc

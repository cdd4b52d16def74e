#pragma once
// The kit's part of what a front end is handed: the on-screen driving controls and their
// handlers, the dashboard, and the bindings table of every key and controller action.
#include "platform/front_end.h"

namespace bc {

void addKitControls(FrontEndControls& controls);

}  // namespace bc

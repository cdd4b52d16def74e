#pragma once
// The menu and the play scene paint their bike the same way.
#include "platform/object.h"

namespace bc {

// Main colour of the body's first material, then of the third material of each tyre; the
// objects are the painter's required references. `owner` and `component` name the painter in
// the message when an object is not fit.
void paintBike(GameObject* playerBody, GameObject* tyreFront, GameObject* tyreRear, Color color,
               const Component& owner, const char* component);

}  // namespace bc

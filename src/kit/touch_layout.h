#pragma once
// The on-screen driving controls, as one table: where each sits, what the touch controls
// report while it is held (mode simple reads these) and which handler of the
// camera-and-dashboard component it calls (mode touch reads those). A press feeds both;
// each mode reads only its own. A front end draws the table; tests press it in code.
#include <span>
#include <string>
#include <string_view>

#include "kit/BikeCamera.h"
#include "platform/front_end.h"
#include "platform/reflect.h"

namespace bc {

std::span<const TouchControl> touchLayout();
const TouchControl* findTouchControl(std::string_view id);

// Runs a press (down) or release of `c`: `in` is a touch-controls backend with setAxis,
// setButton, setKey and pressKey (the scripted one, or the window's); `camera` may be null
// when no handlers are wanted.
template <class Input>
void pressTouchControl(const TouchControl& c, bool down, Input& in, BikeCamera* camera) {
    const std::string name(c.name);
    switch (c.input) {
        case TouchInput::Axis: in.setAxis(name, down ? c.axisValue : 0.0f); break;
        case TouchInput::Button: in.setButton(name, down); break;
        case TouchInput::Key:
            in.setKey(c.key, down);
            if (down) in.pressKey(c.key);
            break;
        case TouchInput::None: break;
    }
    if (!camera || c.handler.empty()) return;
    if (c.arg == HandlerArg::None && !down) return;  // a plain operation runs once, on press
    const float v = down ? c.pressValue : c.releaseValue;
    OpArg a;
    if (c.arg == HandlerArg::Float) a = v;
    else if (c.arg == HandlerArg::Flag) a = v != 0;
    const ComponentType* type = ComponentRegistry::instance().find("BikeCamera");
    if (type) callOperation(*camera, *type, std::string(c.handler), a);
}

}  // namespace bc

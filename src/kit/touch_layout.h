#pragma once
// The on-screen driving controls, as one table: where each sits, what the touch controls
// report while it is held (mode simple reads these) and which handler of the
// camera-and-dashboard component it calls (mode touch reads those). A press feeds both;
// each mode reads only its own. The window draws the table; tests press it in code.
#include <span>
#include <string>
#include <string_view>

#include "kit/BikeCamera.h"
#include "platform/input.h"
#include "platform/reflect.h"

namespace bc {

enum class TouchInput { None, Axis, Button, Key };
enum class HandlerArg { None, Float, Flag };

struct TouchControl {
    std::string_view id;
    std::string_view label;
    // What the touch controls report while the control is held.
    TouchInput input = TouchInput::None;
    std::string_view name;  // axis or button
    int key = 0;
    float axisValue = 0;
    // The handler called on press (with pressValue) and on release (with releaseValue);
    // one without an argument is called on press only.
    std::string_view handler;
    HandlerArg arg = HandlerArg::None;
    float pressValue = 0, releaseValue = 0;
    // Shown only while this scene object is active, when the scene has it ("" always shown).
    std::string_view visibleWith;
    // In units of a 1280 x 720 screen: the centre's offset from the anchor, towards the
    // middle of the screen, and the size.
    std::string_view anchor;
    float x = 0, y = 0, width = 0, height = 0;
};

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

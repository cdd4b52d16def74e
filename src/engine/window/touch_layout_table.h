#pragma once
// The on-screen driving controls and what each one does, in the 1280 x 720 reference layout.
#include <string>
#include <vector>

namespace bc {

struct OnScreenControl {
    enum class Action { Axis, Button, Key, Press, Operation };
    std::string label;
    std::string anchor;  // as UIElement
    float x, y, width, height;
    Action action;
    std::string name;    // axis or button name, or the operation
    float value = 0;     // axis value
    int key = 0;         // key code for Key (held) and Press (went down)
    std::string component;  // for Operation: the registered component type
};

const std::vector<OnScreenControl>& onScreenControls();

}  // namespace bc

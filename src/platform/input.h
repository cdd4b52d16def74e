#pragma once
// The touch-controls package: named axes and buttons, keys by code, and control rigs.
#include <map>
#include <string>
#include <string_view>

#include "platform/object.h"

namespace bc {

namespace keys {
inline constexpr int Space = 32;
inline constexpr int Up = 273;
inline constexpr int Down = 274;
inline constexpr int Right = 275;
inline constexpr int Left = 276;
inline constexpr int O = 111;
inline constexpr int PageUp = 280;
inline constexpr int PageDown = 281;
inline constexpr int RightShift = 303;
inline constexpr int LeftShift = 304;
}  // namespace keys

class TouchControls {
public:
    virtual ~TouchControls() = default;
    virtual float axis(std::string_view name) const = 0;     // "Horizontal", "Vertical": -1 .. 1
    virtual bool buttonHeld(std::string_view name) const = 0; // "Jump"
    virtual bool keyHeld(int keyCode) const = 0;
    virtual bool keyDown(int keyCode) const = 0;              // went down in this frame
};

// A control rig in the scene: a set of named switches that on-screen controls follow.
class ControlRig : public Component {
public:
    void setSwitch(const std::string& name, bool on) { switches[name] = on; }
    bool switchOn(const std::string& name) const {
        auto it = switches.find(name);
        return it != switches.end() && it->second;
    }
    std::map<std::string, bool> switches;
};

}  // namespace bc

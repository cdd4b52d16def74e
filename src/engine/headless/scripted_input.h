#pragma once
// Touch controls driven by code: input scripts, the autopilot and tests set what is held.
#include <map>
#include <set>
#include <string>

#include "platform/input.h"

namespace bc {

class ScriptedInput : public TouchControls {
public:
    float axis(std::string_view name) const override;
    bool buttonHeld(std::string_view name) const override;
    bool keyHeld(int keyCode) const override { return held_.count(keyCode) > 0; }
    bool keyDown(int keyCode) const override { return down_.count(keyCode) > 0; }

    void setAxis(const std::string& name, float value) { axes_[name] = value; }
    void setButton(const std::string& name, bool held) { buttons_[name] = held; }
    void setKey(int keyCode, bool held);
    // The key goes down in the coming frame (and is not held after it).
    void pressKey(int keyCode) { down_.insert(keyCode); }
    // Called once a frame has run: presses last one frame.
    void endFrame() { down_.clear(); }

private:
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> buttons_;
    std::set<int> held_;
    std::set<int> down_;
};

}  // namespace bc

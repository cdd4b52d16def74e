#pragma once
// Touch controls driven by code: input scripts, the autopilot and tests set what is held.
#include <map>
#include <string>
#include <vector>

#include "platform/input.h"

namespace bc {

class ScriptedInput : public TouchControls {
public:
    ScriptedInput() {
        held_.reserve(kKeyRoom);
        down_.reserve(kKeyRoom);
    }
    float axis(std::string_view name) const override;
    bool buttonHeld(std::string_view name) const override;
    bool keyHeld(int keyCode) const override { return has(held_, keyCode); }
    bool keyDown(int keyCode) const override { return has(down_, keyCode); }

    void setAxis(const std::string& name, float value) { axes_[name] = value; }
    void setButton(const std::string& name, bool held) { buttons_[name] = held; }
    void setKey(int keyCode, bool held);
    // The key goes down in the coming frame (and is not held after it).
    void pressKey(int keyCode) { add(down_, keyCode); }
    // Called once a frame has run: presses last one frame.
    void endFrame() { down_.clear(); }

private:
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> buttons_;
    // A handful of keys at most: plain lists, which keep their room as keys go up and down, so
    // that holding and releasing keys every frame allocates nothing.
    static constexpr std::size_t kKeyRoom = 16;
    static bool has(const std::vector<int>& keys, int keyCode);
    static void add(std::vector<int>& keys, int keyCode);
    std::vector<int> held_;
    std::vector<int> down_;
};

}  // namespace bc

#pragma once
// The input the game reads, passed through and noted: what each axis, button and key read in a
// frame, turned into input-script events when it differs from what the events give so far.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/reflect.h"

namespace bc {

class WatchedInput : public TouchControls {
public:
    explicit WatchedInput(std::unique_ptr<TouchControls> input) : input_(std::move(input)) {}

    float axis(std::string_view name) const override;
    bool buttonHeld(std::string_view name) const override;
    bool keyHeld(int keyCode) const override;
    bool keyDown(int keyCode) const override;

    // Appends to `events`, at time `t`, what makes scripted input read as this frame read, and
    // starts the next frame.
    void takeEvents(double t, Json& events);

private:
    template <class K, class V>
    struct Seen {
        std::map<K, V, std::less<>> given;  // what the events so far make it read
        std::map<K, V, std::less<>> read;   // what it read this frame
    };
    std::unique_ptr<TouchControls> input_;
    mutable Seen<std::string, float> axes_;
    mutable Seen<std::string, bool> buttons_;
    mutable Seen<int, bool> held_;
    mutable std::vector<int> down_;  // keys that went down this frame, in the order read
};

}  // namespace bc

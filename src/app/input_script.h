#pragma once
// Input scripts: timed axis, key and button events and calls of on-screen operations,
//   {"events": [{"t": 0, "axis": "Vertical", "value": 1},
//               {"t": 0, "key": 304, "held": true}, {"t": 2.5, "key": 280, "press": true},
//               {"t": 3, "button": "Jump", "held": true},
//               {"t": 4, "call": {"object": "GamePlayManager", "op": "onPause"}},
//               {"t": 5, "call": {"object": "MenuManager", "op": "OnLevel_Select", "arg": 5}},
//               {"t": 6, "click": "NextLevelButton"}]}
// `t` is simulated real time in seconds since the start of the run. A click presses the scene
// button on the named object, as the player's click does.
#include <string>
#include <vector>

#include "engine/headless/scripted_input.h"
#include "platform/engine.h"
#include "platform/events.h"

namespace bc {

struct InputEvent {
    enum class Kind { Axis, Key, Button, Call, Click } kind = Kind::Axis;
    double t = 0;
    std::string name;   // axis, button, or the object of a call or a click
    int key = 0;
    float value = 0;    // axis value
    bool held = false;  // key or button held
    bool press = false; // key goes down in that frame only
    std::string op;
    OpArg arg;
    std::size_t index = 0;  // position in the file, for messages
};

class InputScript {
public:
    // Throws std::runtime_error naming the file, the event and the field.
    static InputScript parse(const std::string& text, const std::string& file);
    static InputScript load(const std::string& path);

    // Applies every event due at `now` (simulated real seconds). Throws std::runtime_error when
    // a call names no object or operation of the current scene, or a click no button.
    void apply(double now, Engine& engine, ScriptedInput& input);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::string file_;
    std::vector<InputEvent> events_;
    std::size_t next_ = 0;
};

// Calls a public operation, by name, on the first component of `object` that has it.
// Returns false when no component of the object offers the operation.
bool callObjectOperation(GameObject& object, const std::string& op, const OpArg& arg);

}  // namespace bc

#include "engine/headless/scripted_input.h"

namespace bc {

float ScriptedInput::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool ScriptedInput::buttonHeld(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second;
}

void ScriptedInput::setKey(int keyCode, bool held) {
    if (held) {
        if (!held_.count(keyCode)) down_.insert(keyCode);
        held_.insert(keyCode);
    } else {
        held_.erase(keyCode);
    }
}

}  // namespace bc

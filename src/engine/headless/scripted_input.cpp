/*
 * Answers input queries from values that code has set: a name that was never set reads as 0 or not
 * held, and keys sit in two lists without duplicates.
 */
#include "engine/headless/scripted_input.h"

#include <algorithm>

namespace bc {

float ScriptedInput::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool ScriptedInput::buttonHeld(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second;
}

bool ScriptedInput::has(const std::vector<int>& keys, int keyCode) {
    return std::find(keys.begin(), keys.end(), keyCode) != keys.end();
}

void ScriptedInput::add(std::vector<int>& keys, int keyCode) {
    if (!has(keys, keyCode)) keys.push_back(keyCode);
}

void ScriptedInput::setKey(int keyCode, bool held) {
    if (held) {
        // Tested before the key joins held_, so holding a key that is already held does not count
        // as a new press.
        if (!has(held_, keyCode)) add(down_, keyCode);
        add(held_, keyCode);
    } else {
        held_.erase(std::remove(held_.begin(), held_.end(), keyCode), held_.end());
    }
}

}  // namespace bc

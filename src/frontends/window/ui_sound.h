#pragma once
// The sounds of the UI itself, which no scene holds: a button pressed, the focus moved on.
#include <functional>

namespace bc {

enum class UiSound { Press, Move };

// What the UI calls to be heard; an empty hook plays nothing.
using UiSoundHook = std::function<void(UiSound)>;

}  // namespace bc

#pragma once
// The sounds of the UI itself, which no scene holds: the focus moved on, a button pressed, a
// panel left by its way back.
#include <functional>

namespace bc {

enum class UiSound { Move, Press, Back };

// What the UI calls to be heard; an empty hook plays nothing.
using UiSoundHook = std::function<void(UiSound)>;

}  // namespace bc

/*
 * Binds a game action to one controller button or to one half of an axis, and converts that
 * binding to and from text. Parsing and padInputText() share SDL's own names, with a leading sign
 * marking an axis, so what one writes the other can read. The label functions give wording for
 * people instead, which the parser does not accept. axisValue() reads the bound half of the axis
 * live from a pad.
 */
#include "frontends/window/pad_input.h"

#include <algorithm>
#include <stdexcept>

namespace bc {

namespace {

constexpr float kDeadZone = 0.15f;

}  // namespace

// The sign folds the bound half onto positive values, so the opposite half falls below the dead
// zone and reads 0. With sign -1, a raw -16384 gives about 0.5. The upper limit matters because
// raw -32768 would come out just above 1. Values are not rescaled, so the result steps from 0 to
// 0.15.
float PadInput::axisValue(SDL_GameController* pad) const {
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return 0;
    const float v = sign * SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
    return v < kDeadZone ? 0.0f : std::min(v, 1.0f);
}

// Empty text is a valid, unbound input. "-lefty" means the stick pushed up and "a" the A button; a
// name SDL does not know throws.
PadInput parsePadInput(std::string_view text) {
    PadInput p;
    if (text.empty()) return p;
    // SDL needs a null-terminated name, which a string_view does not promise.
    const std::string name(text.front() == '+' || text.front() == '-' ? text.substr(1) : text);
    if (text.front() == '+' || text.front() == '-') {
        p.axis = SDL_GameControllerGetAxisFromString(name.c_str());
        p.sign = text.front() == '+' ? 1.0f : -1.0f;
    } else {
        p.button = SDL_GameControllerGetButtonFromString(name.c_str());
    }
    if (p.none()) throw std::invalid_argument("no controller button or signed axis '" + std::string(text) + "'");
    return p;
}

std::string padInputText(const PadInput& p) {
    if (p.button != SDL_CONTROLLER_BUTTON_INVALID) return SDL_GameControllerGetStringForButton(p.button);
    if (p.axis != SDL_CONTROLLER_AXIS_INVALID)
        return std::string(p.sign < 0 ? "-" : "+") + SDL_GameControllerGetStringForAxis(p.axis);
    return "";
}

std::string padButtonLabel(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return "A";
        case SDL_CONTROLLER_BUTTON_B: return "B";
        case SDL_CONTROLLER_BUTTON_X: return "X";
        case SDL_CONTROLLER_BUTTON_Y: return "Y";
        case SDL_CONTROLLER_BUTTON_BACK: return "Back";
        case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
        case SDL_CONTROLLER_BUTTON_START: return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "Left stick press";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "Right stick press";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "Left shoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "Right shoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "D-pad up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "D-pad down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "D-pad left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "D-pad right";
        case SDL_CONTROLLER_BUTTON_MISC1: return "Misc button";
        case SDL_CONTROLLER_BUTTON_PADDLE1: return "Paddle 1";
        case SDL_CONTROLLER_BUTTON_PADDLE2: return "Paddle 2";
        case SDL_CONTROLLER_BUTTON_PADDLE3: return "Paddle 3";
        case SDL_CONTROLLER_BUTTON_PADDLE4: return "Paddle 4";
        case SDL_CONTROLLER_BUTTON_TOUCHPAD: return "Touchpad";
        default: return "";
    }
}

// The axis is looked at first, and without one the button's label is used. Triggers have one
// direction of travel, so their sign is left out.
std::string padInputLabel(const PadInput& p) {
    switch (p.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return p.sign < 0 ? "Left stick left" : "Left stick right";
        case SDL_CONTROLLER_AXIS_LEFTY: return p.sign < 0 ? "Left stick up" : "Left stick down";
        case SDL_CONTROLLER_AXIS_RIGHTX: return p.sign < 0 ? "Right stick left" : "Right stick right";
        case SDL_CONTROLLER_AXIS_RIGHTY: return p.sign < 0 ? "Right stick up" : "Right stick down";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "Left trigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "Right trigger";
        default: return padButtonLabel(p.button);
    }
}

}  // namespace bc

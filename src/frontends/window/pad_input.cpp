#include "frontends/window/pad_input.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace bc {

namespace {

constexpr float kDeadZone = 0.15f;

}  // namespace

float PadInput::axisValue(SDL_GameController* pad) const {
    if (axis == SDL_CONTROLLER_AXIS_INVALID) return 0;
    const float v = sign * SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
    return v < kDeadZone ? 0.0f : std::min(v, 1.0f);
}

PadInput parsePadInput(std::string_view text) {
    PadInput p;
    if (text.empty()) return p;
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

std::string padInputLabel(const PadInput& p) {
    switch (p.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return p.sign < 0 ? "Left stick left" : "Left stick right";
        case SDL_CONTROLLER_AXIS_LEFTY: return p.sign < 0 ? "Left stick up" : "Left stick down";
        case SDL_CONTROLLER_AXIS_RIGHTX: return p.sign < 0 ? "Right stick left" : "Right stick right";
        case SDL_CONTROLLER_AXIS_RIGHTY: return p.sign < 0 ? "Right stick up" : "Right stick down";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "Left trigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "Right trigger";
        default: break;
    }
    switch (p.button) {
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
        case SDL_CONTROLLER_BUTTON_INVALID: return "";
        default: break;
    }
    std::string s = padInputText(p);  // "a", "start", "dpup"
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace bc

/*
 * Turns lines of text into input on an SDL virtual joystick. The constructor attaches and opens
 * the device; after that poll() reads what the file has gained, gathers it in partial_ and passes
 * finished lines to apply(), which sets one button or axis. Lines that must wait stay in partial_,
 * so their order holds from one call to the next.
 */
#include "frontends/window/virtual_pad.h"

#include <set>
#include <sstream>
#include <stdexcept>

namespace bc {

VirtualPad::VirtualPad(std::string file) : file_(std::move(file)) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_ < 0) throw std::runtime_error(std::string("--virtual-pad: ") + SDL_GetError());
    joystick_ = SDL_JoystickOpen(device_);
    if (!joystick_) throw std::runtime_error(std::string("--virtual-pad: ") + SDL_GetError());
    // Triggers rest at their low end.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
}

VirtualPad::~VirtualPad() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
}

// The file is reopened on each call and read on from offset_, so one that is missing now is simply
// tried again next time.
void VirtualPad::poll() {
    FILE* f = std::fopen(file_.c_str(), "rb");
    if (!f) return;
    if (std::fseek(f, offset_, SEEK_SET) == 0) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            partial_.append(buf, n);
            offset_ += static_cast<long>(n);
        }
    }
    std::fclose(f);
    // The controller reports only where each part ends up in a frame: a part touched twice waits
    // for the next frame, so that a press and its release both arrive.
    std::set<std::string> touched;
    // With "a down", "a up" and "b down" waiting, this call applies the first and stops at the
    // second; "b down" waits too, as lines never overtake one another. Text still without its
    // newline stays for a later read.
    for (std::size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
        const std::string line = partial_.substr(0, nl);
        std::istringstream in(line);
        std::string name;
        in >> name;
        if (!touched.insert(name).second) break;
        apply(line);
        partial_.erase(0, nl + 1);
    }
}

void VirtualPad::apply(const std::string& line) {
    std::istringstream in(line);
    std::string name, value;
    if (!(in >> name >> value)) return;
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b != SDL_CONTROLLER_BUTTON_INVALID && (value == "down" || value == "up")) {
        SDL_JoystickSetVirtualButton(joystick_, b, value == "down" ? SDL_PRESSED : SDL_RELEASED);
        return;
    }
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    // std::stof throws on text that is no number; the empty catch lets that reach the warning
    // below, as a value out of range does.
    try {
        const float v = std::stof(value);
        if (a != SDL_CONTROLLER_AXIS_INVALID && v >= -1 && v <= 1) {
            // Each sign has its own factor because Sint16 runs from -32768 to 32767: -1 gives
            // -32768, 1 gives 32767 and 0.5 gives 16383.
            SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v < 0 ? v * 32768 : v * 32767));
            return;
        }
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "bikechase: %s: no button or axis in '%s'\n", file_.c_str(), line.c_str());
}

}  // namespace bc

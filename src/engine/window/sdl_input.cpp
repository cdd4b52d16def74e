/*
 * Turns SDL events into held keys, fresh presses, controls under fingers and queued operations,
 * which the game then reads by name or key code. handle() fills this state and the read methods
 * only look at it, except that axis() also polls sticks and triggers straight from the open
 * controllers. Controller buttons are stored as key codes in the same sets as the keyboard. Within
 * a frame the events have to go in before the game reads, and endFrame() comes after, since it
 * forgets the fresh presses. Operations wait in their own queue until runOperations() looks for a
 * component to carry them out.
 */
#include "engine/window/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ui_layout.h"
#include "platform/engine.h"
#include "platform/reflect.h"

namespace bc {

namespace {

constexpr long long kMouseFinger = -1;

// Unity-style codes for the keys that have no character.
int specialCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return 273;
        case SDLK_DOWN: return 274;
        case SDLK_RIGHT: return 275;
        case SDLK_LEFT: return 276;
        case SDLK_INSERT: return 277;
        case SDLK_HOME: return 278;
        case SDLK_END: return 279;
        case SDLK_PAGEUP: return keys::PageUp;
        case SDLK_PAGEDOWN: return keys::PageDown;
        case SDLK_RSHIFT: return keys::RightShift;
        case SDLK_LSHIFT: return keys::LeftShift;
        case SDLK_RCTRL: return 305;
        case SDLK_LCTRL: return 306;
        case SDLK_RALT: return 307;
        case SDLK_LALT: return 308;
        // 0 doubles as "no code": handle() tests for it before inserting, so it never gets into
        // the held or pressed sets.
        default: return 0;
    }
}

float padAxis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    // SDL axes run from -32768 to 32767, so full deflection one way divides to just under -1 and
    // needs the clamp. Values past the dead zone are not rescaled: 4000 gives 0.12 and reads as 0,
    // while 5000 passes as about 0.15.
    const float v = SDL_GameControllerGetAxis(pad, a) / 32767.0f;
    return std::fabs(v) < 0.15f ? 0.0f : std::clamp(v, -1.0f, 1.0f);  // dead zone
}

// Gives a controller button the code of a key, so that code asking for the key sees the button
// too. 0 means no key; handle() turns Y and Start into operations instead.
int padButtonKey(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return keys::Space;        // hand brake
        case SDL_CONTROLLER_BUTTON_X: return keys::LeftShift;    // boost
        case SDL_CONTROLLER_BUTTON_B: return keys::O;            // reverse
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return keys::PageUp;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return keys::PageDown;
        default: return 0;
    }
}

}  // namespace

SdlInput::SdlInput() { openControllers(); }

SdlInput::~SdlInput() {
    for (auto* p : pads_) SDL_GameControllerClose(p);
}

// Device indices can shift when a controller comes or goes, so the whole list is closed and built
// again rather than patched. Failed opens are left out, which lets axis() use the entries without
// a null check.
void SdlInput::openControllers() {
    for (auto* p : pads_) SDL_GameControllerClose(p);
    pads_.clear();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
}

int SdlInput::keyCodeOf(SDL_Keycode k) {
    // Printable ASCII stands for itself: the D key gives 100 ('d', as SDL's letter keycodes are
    // lowercase) and the space bar 32. 127 (delete) falls through to specialCode() and ends as 0.
    if (k >= 32 && k < 127) return static_cast<int>(k);
    return specialCode(k);
}

// Adds up all sources and clamps once at the end, so opposite inputs cancel: D held with the stick
// half left gives 1 - 0.5 = 0.5. An arrow and its letter held together count once, because they
// are joined before the sum.
float SdlInput::axis(std::string_view name) const {
    float v = 0;
    auto held = [&](int code) { return keysHeld_.count(code) > 0; };
    if (name == "Horizontal") {
        v += (held(275) || held('d') ? 1.0f : 0.0f) - (held(276) || held('a') ? 1.0f : 0.0f);
        for (auto* p : pads_) v += padAxis(p, SDL_CONTROLLER_AXIS_LEFTX);
    } else if (name == "Vertical") {
        v += (held(273) || held('w') ? 1.0f : 0.0f) - (held(274) || held('s') ? 1.0f : 0.0f);
        for (auto* p : pads_) {
            // SDL's stick Y grows downwards, so subtracting it makes pushing the stick up
            // positive.
            v -= padAxis(p, SDL_CONTROLLER_AXIS_LEFTY);
            v += padAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - padAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        }
    }
    // Two fingers on one control add its value twice, for example -2 on "<"; the clamp below
    // brings that back to -1.
    for (auto& [finger, c] : fingers_)
        if (c->action == OnScreenControl::Action::Axis && c->name == name) v += c->value;
    return std::clamp(v, -1.0f, 1.0f);
}

bool SdlInput::buttonHeld(std::string_view name) const {
    if (name == "Jump" && keysHeld_.count(keys::Space)) return true;
    for (auto& [finger, c] : fingers_)
        if (c->action == OnScreenControl::Action::Button && c->name == name) return true;
    return false;
}

bool SdlInput::keyHeld(int keyCode) const {
    if (keysHeld_.count(keyCode)) return true;
    for (auto& [finger, c] : fingers_)
        if (c->action == OnScreenControl::Action::Key && c->key == keyCode) return true;
    return false;
}

// A key pressed and released between two frames still reads as down here, although keyHeld() is
// already false: key-up leaves keysDown_ alone.
bool SdlInput::keyDown(int keyCode) const { return keysDown_.count(keyCode) > 0; }

bool SdlInput::controlShown(const OnScreenControl& c) const {
    return onScreen_ && !(c.action == OnScreenControl::Action::Operation && hiddenOps_.count(c.name));
}

bool SdlInput::controlHeld(const OnScreenControl& c) const {
    // Compares addresses, so `c` has to be an element of the onScreenControls() table; a copy of
    // one never matches.
    for (auto& [finger, held] : fingers_)
        if (held == &c) return true;
    return false;
}

// Takes window pixels and tests the controls in table order, so the earlier one wins where two
// overlap. The pointer it returns goes into the static table and stays good after the call.
const OnScreenControl* SdlInput::controlAt(float px, float py, int w, int h) const {
    if (!onScreen_) return nullptr;
    for (const OnScreenControl& c : onScreenControls()) {
        if (!controlShown(c)) continue;
        UIElement probe;
        probe.anchor = c.anchor;
        probe.x = c.x;
        probe.y = c.y;
        probe.width = c.width;
        probe.height = c.height;
        if (ui::layout(probe, float(w), float(h)).contains(px, py)) return &c;
    }
    return nullptr;
}

// Acts only for the kinds that fire once per touch. Axis, Button and Key controls need nothing
// here, since the read methods find them through fingers_ for as long as the finger stays.
void SdlInput::press(const OnScreenControl& c) {
    if (c.action == OnScreenControl::Action::Press) keysDown_.insert(c.key);
    if (c.action == OnScreenControl::Action::Operation) pendingOps_.push_back(c.name);
}

bool SdlInput::handle(const SDL_Event& e, int w, int h) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            // Key repeats would enter keysDown_ again in later frames and make a held key look
            // newly pressed.
            if (e.key.repeat) return false;
            const int code = keyCodeOf(e.key.keysym.sym);
            if (code) {
                keysHeld_.insert(code);
                keysDown_.insert(code);
            }
            return false;
        }
        case SDL_KEYUP:
            keysHeld_.erase(keyCodeOf(e.key.keysym.sym));
            return false;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            openControllers();
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
            if (int code = padButtonKey(e.cbutton.button)) {
                keysHeld_.insert(code);
                keysDown_.insert(code);
            }
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y) pendingOps_.push_back("onChangeCamera");
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) pendingOps_.push_back("onPause");
            return false;
        case SDL_CONTROLLERBUTTONUP:
            if (int code = padButtonKey(e.cbutton.button)) keysHeld_.erase(code);
            return false;
        case SDL_FINGERDOWN: {
            // SDL gives touch positions as fractions of the window: 0.5 in a window 1280 wide is
            // pixel 640.
            const OnScreenControl* c = controlAt(e.tfinger.x * w, e.tfinger.y * h, w, h);
            if (!c) return false;
            fingers_[static_cast<long long>(e.tfinger.fingerId)] = c;
            press(*c);
            return true;
        }
        case SDL_FINGERMOTION: {
            // A finger sliding from one control onto another (a thumb rolling between the
            // pedals) moves with it.
            auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
            if (it == fingers_.end()) return false;
            const OnScreenControl* c = controlAt(e.tfinger.x * w, e.tfinger.y * h, w, h);
            // A finger that slides off the controls is forgotten, and sliding back does not pick
            // one up again: motion only follows fingers already in the map.
            if (!c) fingers_.erase(it);
            else if (c != it->second) {
                // Reached only when the control changes, so moving about within one does not press
                // it again.
                it->second = c;
                press(*c);
            }
            return true;
        }
        case SDL_FINGERUP:
            return fingers_.erase(static_cast<long long>(e.tfinger.fingerId)) > 0;
        // The mouse works the on-screen controls as one more finger; touches that SDL also
        // reports as mouse events are already handled above.
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            const OnScreenControl* c = controlAt(float(e.button.x), float(e.button.y), w, h);
            if (!c) return false;
            // Mouse motion is not followed, so the mouse stays on this control until a button is
            // released, wherever the pointer goes.
            fingers_[kMouseFinger] = c;
            press(*c);
            return true;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            return fingers_.erase(kMouseFinger) > 0;
        default:
            return false;
    }
}

void SdlInput::endFrame() { keysDown_.clear(); }

void SdlInput::runOperations(Engine& engine) {
    // The queue is taken over before anything runs, so an operation queued meanwhile waits for the
    // next call. The clear() is there because a moved-from vector has no guaranteed content.
    auto ops = std::move(pendingOps_);
    pendingOps_.clear();
    for (const std::string& op : ops) {
        // The first component of the scene that offers the operation carries it out.
        bool done = false;
        for (GameObject* o : engine.objects()) {
            if (done) break;
            if (!o->alive() || !o->activeInHierarchy()) continue;
            for (auto& comp : o->components()) {
                for (auto& [name, type] : ComponentRegistry::instance().types()) {
                    // A component can be an instance of more than one registered type, so the
                    // search stops at the first that has the operation; otherwise it could run
                    // twice. An operation that nothing offers is dropped.
                    if (!type.isInstance(*comp) || !type.findOp(op)) continue;
                    callOperation(*comp, type, op, {});
                    done = true;
                    break;
                }
                if (done) break;
            }
        }
    }
}

const std::vector<OnScreenControl>& onScreenControls() {
    using A = OnScreenControl::Action;
    // Built on the first call and kept at one address, which fingers_ and controlHeld() depend on.
    static const std::vector<OnScreenControl> controls = {
        {"<", "bottom-left", 30, -30, 150, 150, A::Axis, "Horizontal", -1},
        {">", "bottom-left", 200, -30, 150, 150, A::Axis, "Horizontal", 1},
        {"GAS", "bottom-right", -30, -30, 140, 190, A::Axis, "Vertical", 1},
        {"BRAKE", "bottom-right", -190, -30, 140, 130, A::Axis, "Vertical", -1},
        {"HAND", "bottom-right", -350, -30, 120, 100, A::Button, "Jump"},
        {"BOOST", "bottom-right", -30, -240, 140, 90, A::Key, "", 0, keys::LeftShift},
        {"REV", "bottom-right", -190, -180, 110, 70, A::Key, "", 0, keys::O},
        {"GEAR+", "right", -30, -40, 100, 70, A::Press, "", 0, keys::PageUp},
        {"GEAR-", "right", -30, 50, 100, 70, A::Press, "", 0, keys::PageDown},
        {"CAM", "top-right", -130, 20, 90, 60, A::Operation, "onChangeCamera"},
        {"II", "top-right", -20, 20, 90, 60, A::Operation, "onPause"},
    };
    return controls;
}

}  // namespace bc

#include "frontends/window/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/ui_layout.h"
#include "platform/engine.h"

namespace bc {

namespace {

constexpr long long kMouseFinger = -1;

// The touch controls' key codes for the keys that have no character.
int specialCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return keys::Up;
        case SDLK_DOWN: return keys::Down;
        case SDLK_RIGHT: return keys::Right;
        case SDLK_LEFT: return keys::Left;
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
        default: return 0;
    }
}

float padAxis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    const float v = SDL_GameControllerGetAxis(pad, a) / 32767.0f;
    return std::fabs(v) < 0.15f ? 0.0f : std::clamp(v, -1.0f, 1.0f);  // dead zone
}

}  // namespace

SdlInput::SdlInput(std::span<const TouchControl> onScreen, InputBindings bindings)
    : controls_(onScreen), bindings_(std::move(bindings)) {
    for (const AxisKeys& a : bindings_.axisKeys) keyAxes_.emplace_back(&a, KeyAxis{});
    for (const PadButtonKey& b : bindings_.padButtons) {
        const std::string name(b.padButton);
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) throw std::invalid_argument("input bindings: no controller button '" + name + "'");
        padButtons_.emplace_back(button, b.key);
    }
    for (const PadAxis& a : bindings_.padAxes) {
        const std::string name(a.padAxis);
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (axis == SDL_CONTROLLER_AXIS_INVALID) throw std::invalid_argument("input bindings: no controller axis '" + name + "'");
        padAxes_.emplace_back(&a, axis);
    }
    openControllers();
}

int SdlInput::padButtonKey(Uint8 b) const {
    for (const auto& [button, key] : padButtons_)
        if (button == b) return key;
    return 0;
}

SdlInput::~SdlInput() {
    for (auto* p : pads_) SDL_GameControllerClose(p);
}

void SdlInput::openControllers() {
    for (auto* p : pads_) SDL_GameControllerClose(p);
    pads_.clear();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
}

int SdlInput::keyCodeOf(SDL_Keycode k) {
    if (k >= 32 && k < 127) return static_cast<int>(k);
    return specialCode(k);
}

float SdlInput::axis(std::string_view name) const {
    float v = 0;
    for (const auto& [binding, ramp] : keyAxes_)
        if (binding->axis == name) v += ramp.value();
    for (auto* p : pads_)
        for (const auto& [binding, axis] : padAxes_)
            if (binding->axis == name) v += binding->sign * padAxis(p, axis);
    for (auto& [finger, c] : fingers_)
        if (c->input == TouchInput::Axis && c->name == name) v += c->axisValue;
    v += scripted_.axis(name);
    return std::clamp(v, -1.0f, 1.0f);
}

void SdlInput::advanceKeys(float dt) {
    auto anyHeld = [&](const std::vector<int>& codes) {
        return std::any_of(codes.begin(), codes.end(), [&](int code) { return keysHeld_.count(code) > 0; });
    };
    for (auto& [binding, ramp] : keyAxes_) ramp.advance(anyHeld(binding->negative), anyHeld(binding->positive), dt);
}

bool SdlInput::buttonHeld(std::string_view name) const {
    for (const ButtonKey& b : bindings_.buttonKeys)
        if (b.button == name && keysHeld_.count(b.key)) return true;
    if (scripted_.buttonHeld(name)) return true;
    for (auto& [finger, c] : fingers_)
        if (c->input == TouchInput::Button && c->name == name) return true;
    return false;
}

bool SdlInput::keyHeld(int keyCode) const {
    if (keysHeld_.count(keyCode) || scripted_.keyHeld(keyCode)) return true;
    for (auto& [finger, c] : fingers_)
        if (c->input == TouchInput::Key && c->key == keyCode) return true;
    return false;
}

bool SdlInput::keyDown(int keyCode) const { return keysDown_.count(keyCode) > 0 || scripted_.keyDown(keyCode); }

namespace {

bool controlUp(const Engine& engine, const TouchControl& c) {
    if (c.visibleWith.empty()) return true;
    // A scene without that object (a test track) shows the control.
    const GameObject* o = engine.findByName(c.visibleWith);
    return !o || o->activeInHierarchy();
}

}  // namespace

bool SdlInput::controlShown(const Engine& engine, const TouchControl& c) const {
    return onScreen_ && controlUp(engine, c);
}

bool SdlInput::drivingControlsUp(const Engine& engine) const {
    return std::any_of(controls_.begin(), controls_.end(), [&](const TouchControl& c) { return controlUp(engine, c); });
}

bool SdlInput::controlHeld(const TouchControl& c) const {
    for (auto& [finger, held] : fingers_)
        if (held == &c) return true;
    return false;
}

ui::Rect SdlInput::controlRect(const TouchControl& c, float w, float h) {
    return ui::place(std::string(c.anchor), c.x, c.y, c.width, c.height, w, h);
}

const TouchControl* SdlInput::controlAt(float px, float py, int w, int h) const {
    if (!onScreen_ || !engine_) return nullptr;
    for (const TouchControl& c : controls_)
        if (controlShown(*engine_, c) && controlRect(c, float(w), float(h)).contains(px, py)) return &c;
    return nullptr;
}

void SdlInput::down(const TouchControl& c) {
    if (c.input == TouchInput::Key) keysDown_.insert(c.key);
    pendingHandlers_.emplace_back(&c, true);
}

void SdlInput::up(const TouchControl& c) { pendingHandlers_.emplace_back(&c, false); }

bool SdlInput::handle(const SDL_Event& e, int w, int h) {
    switch (e.type) {
        case SDL_KEYDOWN: {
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
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y) requests_.push_back(PadRequest::ChangeCamera);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) requests_.push_back(PadRequest::PauseOrResume);
            return false;
        case SDL_CONTROLLERBUTTONUP:
            if (int code = padButtonKey(e.cbutton.button)) keysHeld_.erase(code);
            return false;
        case SDL_FINGERDOWN: {
            const TouchControl* c = controlAt(e.tfinger.x * w, e.tfinger.y * h, w, h);
            if (!c) return false;
            fingers_[static_cast<long long>(e.tfinger.fingerId)] = c;
            down(*c);
            return true;
        }
        case SDL_FINGERMOTION: {
            // A thumb sliding from one control onto another (between the pedals) moves with it.
            auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
            if (it == fingers_.end()) return false;
            const TouchControl* c = controlAt(e.tfinger.x * w, e.tfinger.y * h, w, h);
            if (c == it->second) return true;
            up(*it->second);
            if (!c) {
                fingers_.erase(it);
            } else {
                it->second = c;
                down(*c);
            }
            return true;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
            if (it == fingers_.end()) return false;
            up(*it->second);
            fingers_.erase(it);
            return true;
        }
        // The mouse works the on-screen controls as one more finger; touches that SDL also
        // reports as mouse events are handled above.
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            const TouchControl* c = controlAt(float(e.button.x), float(e.button.y), w, h);
            if (!c) return false;
            fingers_[kMouseFinger] = c;
            down(*c);
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            auto it = fingers_.find(kMouseFinger);
            if (it == fingers_.end()) return false;
            up(*it->second);
            fingers_.erase(it);
            return true;
        }
        default:
            return false;
    }
}

void SdlInput::endFrame() {
    keysDown_.clear();
    scripted_.endFrame();
}

void SdlInput::runHandlers(Engine& engine, const std::function<void(Engine&, const TouchControl&, bool)>& press) {
    auto pending = std::move(pendingHandlers_);
    pendingHandlers_.clear();
    if (!press) return;
    for (auto& [c, isDown] : pending) press(engine, *c, isDown);
}

std::vector<PadRequest> SdlInput::takeRequests() {
    auto r = std::move(requests_);
    requests_.clear();
    return r;
}

}  // namespace bc

/*
 * Merges the keyboard, controllers, on-screen controls and scripted input into named axes, buttons
 * and key codes. Events given to handle() update the sets of held inputs and queue one-time work:
 * key presses, requests and control handlers. The query methods work out their answers on demand
 * from those sets, the pads' axes and the scripted input. table_ and bound_ run in parallel: entry
 * i of bound_ holds the inputs for the action in row i of table_. Keyboard axes move only when
 * advanceKeys() is called, and endFrame() must come after the game has read the frame's presses.
 */
#include "frontends/window/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/ui_layout.h"
#include "platform/engine.h"

namespace bc {

namespace {

constexpr long long kMouseFinger = -1;
constexpr float kHeld = 0.5f;  // a controller axis bound to a button or key holds it from here

}  // namespace

// The defaults are built from the member table_, not from the moved-from parameter; this relies on
// table_ being declared before bound_.
SdlInput::SdlInput(std::span<const TouchControl> onScreen, std::vector<Binding> table)
    : controls_(onScreen), table_(std::move(table)), bound_(defaultBindings(table_)) {
    // One ramp per distinct axis name, so the rows for the two ends of an axis share it.
    for (const Binding& b : table_)
        if (!b.axis.empty() && std::none_of(keyAxes_.begin(), keyAxes_.end(), [&](auto& a) { return a.first == b.axis; }))
            keyAxes_.emplace_back(b.axis, KeyAxis{});
    openControllers();
}

SdlInput::~SdlInput() {
    for (auto* p : pads_) SDL_GameControllerClose(p);
}

// Closes and reopens everything, so the same code serves the start and any controller plugged in
// or pulled out.
void SdlInput::openControllers() {
    for (auto* p : pads_) SDL_GameControllerClose(p);
    pads_.clear();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (auto* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
}

void SdlInput::rebind(std::vector<BoundAction> bound) {
    // Loops index table_ and bound_ with the same i, so a list of another length would pair
    // actions with the wrong inputs or run past the end.
    if (bound.size() != table_.size()) throw std::invalid_argument("input bindings: one entry per action is wanted");
    bound_ = std::move(bound);
    // A key still down would otherwise act for whatever it is bound to now. It counts again only
    // after a fresh press, because handle() ignores key repeats.
    scancodesHeld_.clear();
    padButtonsHeld_.clear();
}

// A held key or pad button gives 1 at once; otherwise the largest axis value over all pads counts,
// so 0.3 on one and 0.7 on another give 0.7.
float SdlInput::pressed(std::size_t i) const {
    const BoundAction& b = bound_[i];
    for (int k : b.keys)
        if (k && scancodesHeld_.count(k)) return 1;
    float v = 0;
    for (const PadInput& in : b.pad) {
        if (in.button != SDL_CONTROLLER_BUTTON_INVALID && padButtonsHeld_.count(in.button)) return 1;
        for (auto* p : pads_) v = std::max(v, in.axisValue(p));
    }
    return v;
}

// Called from the press event, so a request is queued once per press and not for as long as the
// input is held.
void SdlInput::actionDown(std::size_t i) {
    const Binding& row = table_[i];
    if (row.key) keysDown_.insert(row.key);
    if (row.action == FrontEndAction::Camera) requests_.push_back(InputRequest::ChangeCamera);
    if (row.action == FrontEndAction::Pause) requests_.push_back(InputRequest::PauseOrResume);
}

// Adds up every source and clamps only at the end, so opposite inputs cancel: an on-screen control
// at -1 and a pad button at 1 give 0, and two at 1 still give 1.
float SdlInput::axis(std::string_view name) const {
    float v = 0;
    for (const auto& [axis, ramp] : keyAxes_)
        if (axis == name) v += ramp.value();
    // Controllers act at once; keys go through the ramp above. A pad button bound to an axis
    // pushes it all the way while held.
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].axis != name) continue;
        for (const PadInput& in : bound_[i].pad) {
            // An input with a button is read as a button alone; its axis is looked at only when it
            // has none.
            if (in.button != SDL_CONTROLLER_BUTTON_INVALID) {
                if (padButtonsHeld_.count(in.button)) v += table_[i].axisEnd;
                continue;
            }
            for (auto* p : pads_) v += table_[i].axisEnd * in.axisValue(p);
        }
    }
    for (auto& [finger, c] : fingers_)
        if (c->input == TouchInput::Axis && c->name == name) v += c->axisValue;
    v += scripted_.axis(name);
    return std::clamp(v, -1.0f, 1.0f);
}

// Gathers the held keys of all rows for an axis before moving its ramp, so two keys bound to the
// same end do not move it twice as fast. The sign of axisEnd decides which end a row pushes
// towards.
void SdlInput::advanceKeys(float dt) {
    for (auto& [axis, ramp] : keyAxes_) {
        bool negative = false, positive = false;
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (table_[i].axis != axis) continue;
            const BoundAction& b = bound_[i];
            const bool held = (b.keys[0] && scancodesHeld_.count(b.keys[0])) || (b.keys[1] && scancodesHeld_.count(b.keys[1]));
            (table_[i].axisEnd < 0 ? negative : positive) |= held;
        }
        ramp.advance(negative, positive, dt);
    }
}

// The threshold lets a stick or trigger serve as a button: at 0.4 it is not held, at 0.5 it is.
bool SdlInput::buttonHeld(std::string_view name) const {
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].button == name && pressed(i) >= kHeld) return true;
    if (scripted_.buttonHeld(name)) return true;
    for (auto& [finger, c] : fingers_)
        if (c->input == TouchInput::Button && c->name == name) return true;
    return false;
}

bool SdlInput::keyHeld(int keyCode) const {
    if (scripted_.keyHeld(keyCode)) return true;
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].key == keyCode && pressed(i) >= kHeld) return true;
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

// Leaves onScreen_ out on purpose of the check, so it also answers for a player whose controls are
// hidden. With an empty list of controls it is false.
bool SdlInput::drivingControlsUp(const Engine& engine) const {
    return std::any_of(controls_.begin(), controls_.end(), [&](const TouchControl& c) { return controlUp(engine, c); });
}

// Controls are compared by address. controls_ is only a view, and fingers_ and pendingHandlers_
// point into the same array, so that array must outlive this object and stay in place.
bool SdlInput::controlHeld(const TouchControl& c) const {
    for (auto& [finger, held] : fingers_)
        if (held == &c) return true;
    return false;
}

ui::Rect SdlInput::controlRect(const TouchControl& c, float w, float h) {
    return ui::place(std::string(c.anchor), c.x, c.y, c.width, c.height, w, h);
}

// Where controls overlap, the first in the list wins. Until setEngine() has been called nothing
// can be hit, because whether a control is shown depends on the scene.
const TouchControl* SdlInput::controlAt(float px, float py, int w, int h) const {
    if (!onScreen_ || !engine_) return nullptr;
    for (const TouchControl& c : controls_)
        if (controlShown(*engine_, c) && controlRect(c, float(w), float(h)).contains(px, py)) return &c;
    return nullptr;
}

// The handler is only queued here: it takes a mutable Engine, which runHandlers() supplies later,
// while engine_ is const.
void SdlInput::down(const TouchControl& c) {
    if (c.input == TouchInput::Key) keysDown_.insert(c.key);
    pendingHandlers_.emplace_back(&c, true);
}

void SdlInput::up(const TouchControl& c) { pendingHandlers_.emplace_back(&c, false); }

bool SdlInput::handle(const SDL_Event& e, int w, int h) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            // By the key's place, whatever the layout prints on it.
            const int code = e.key.keysym.scancode;
            if (e.key.repeat || !code) return false;
            scancodesHeld_.insert(code);
            for (std::size_t i = 0; i < bound_.size(); ++i)
                if (bound_[i].keys[0] == code || bound_[i].keys[1] == code) actionDown(i);
            return false;
        }
        case SDL_KEYUP:
            scancodesHeld_.erase(e.key.keysym.scancode);
            return false;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            openControllers();
            return false;
        case SDL_CONTROLLERBUTTONUP:
            padButtonsHeld_.erase(e.cbutton.button);
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
            padButtonsHeld_.insert(e.cbutton.button);
            // Back asks for the settings whatever the table says; an action bound to it goes down
            // as well.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) requests_.push_back(InputRequest::Settings);
            for (std::size_t i = 0; i < bound_.size(); ++i)
                for (const PadInput& in : bound_[i].pad)
                    if (in.button == e.cbutton.button) actionDown(i);
            return false;
        case SDL_FINGERDOWN: {
            // SDL gives finger positions as fractions of the window, so 0.25 on a window 800 wide
            // is x = 200.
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
            // Still on the same control: the touch is taken, but no handler is queued.
            if (c == it->second) return true;
            up(*it->second);
            // A finger that slides off the controls is forgotten, so sliding back onto one presses
            // nothing until it is lifted and put down again.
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
            // A mouse press keeps its control wherever the pointer goes, since mouse motion is not
            // followed as a finger's is.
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

// Drops the one-frame presses only; held inputs, queued handlers and requests carry over into the
// next frame.
void SdlInput::endFrame() {
    keysDown_.clear();
    scripted_.endFrame();
}

// The queue is moved out before a handler runs, so anything queued meanwhile waits for the next
// call instead of changing the list being walked. With no `press` given, the queued events are
// dropped.
void SdlInput::runHandlers(Engine& engine, const std::function<void(Engine&, const TouchControl&, bool)>& press) {
    auto pending = std::move(pendingHandlers_);
    pendingHandlers_.clear();
    if (!press) return;
    for (auto& [c, isDown] : pending) press(engine, *c, isDown);
}

std::vector<InputRequest> SdlInput::takeRequests() {
    auto r = std::move(requests_);
    // A move alone leaves the vector in an unspecified state; the clear makes it empty for
    // certain.
    requests_.clear();
    return r;
}

}  // namespace bc

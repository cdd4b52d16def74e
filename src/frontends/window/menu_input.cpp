/*
 * Turns SDL keyboard and controller events into a queue of menu commands. Keys and the A and B
 * buttons queue theirs directly, while the d-pad and left stick only update held state, from which
 * one current direction is derived after every event. A change of that direction queues a move at
 * once, and advance() adds the timed repeats. The caller collects the queue with take().
 */
#include "frontends/window/menu_input.h"

#include <cmath>

namespace bc {

namespace {

// Indexed by the direction numbers that dpadIndex() and heldDirection() return, so the three must
// keep the same order.
constexpr MenuCommand kMoves[4] = {MenuCommand::Up, MenuCommand::Down, MenuCommand::Left, MenuCommand::Right};

int dpadIndex(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 0;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 1;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 2;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 3;
        default: return -1;
    }
}

}  // namespace

// Press and Back also fall to Right, so callers should pass only the four moves.
ui::Direction directionOf(MenuCommand c) {
    switch (c) {
        case MenuCommand::Up: return ui::Direction::Up;
        case MenuCommand::Down: return ui::Direction::Down;
        case MenuCommand::Left: return ui::Direction::Left;
        default: return ui::Direction::Right;
    }
}

void MenuInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            switch (e.key.keysym.sym) {
                case SDLK_UP: commands_.push_back(MenuCommand::Up); break;
                case SDLK_DOWN: commands_.push_back(MenuCommand::Down); break;
                case SDLK_LEFT: commands_.push_back(MenuCommand::Left); break;
                case SDLK_RIGHT: commands_.push_back(MenuCommand::Right); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_SPACE:
                    // Alt+Enter is the full-screen key; a held key presses once.
                    if (!alt && !e.key.repeat) commands_.push_back(MenuCommand::Press);
                    break;
                default: break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) commands_.push_back(MenuCommand::Press);
            else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) commands_.push_back(MenuCommand::Back);
            else if (const int i = dpadIndex(e.cbutton.button); i >= 0) dpad_[i] = true;
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (const int i = dpadIndex(e.cbutton.button); i >= 0) dpad_[i] = false;
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = e.caxis.value / 32767.0f;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = e.caxis.value / 32767.0f;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            release();
            break;
        default: break;
    }
    // A new direction moves at once, without waiting for the frame.
    const int now = heldDirection();
    // Any change restarts the first pause, also when rolling straight from one direction to
    // another. Letting go gives -1, which queues nothing.
    if (now != held_) {
        held_ = now;
        heldFor_ = sinceRepeat_ = 0;
        if (now >= 0) commands_.push_back(kMoves[now]);
    }
}

int MenuInput::heldDirection() const {
    for (int i = 0; i < 4; ++i)
        if (dpad_[i]) return i;
    const float ax = std::fabs(stickX_), ay = std::fabs(stickY_);
    if (std::max(ax, ay) < repeat_.deadZone) return -1;
    // The larger deflection wins and a tie goes to the vertical: x 0.6 with y -0.7 gives Up.
    if (ay >= ax) return stickY_ < 0 ? 0 : 1;  // the stick's y grows downwards
    return stickX_ < 0 ? 2 : 3;
}

void MenuInput::advance(float dt) {
    if (held_ < 0 || dt <= 0) return;
    heldFor_ += dt;
    if (heldFor_ < repeat_.firstDelay) return;
    sinceRepeat_ += dt;
    // The first repeat comes at the end of the first pause, then one each interval.
    if (heldFor_ - dt < repeat_.firstDelay) {
        sinceRepeat_ = 0;
        commands_.push_back(kMoves[held_]);
    } else if (sinceRepeat_ >= repeat_.interval) {
        // Keeping the remainder holds the average rate. With an interval of 0.13 and frames of 0.1
        // s, the count reaches 0.2, fires and carries on from 0.07. One call queues at most one
        // repeat.
        sinceRepeat_ -= repeat_.interval;
        commands_.push_back(kMoves[held_]);
    }
}

std::vector<MenuCommand> MenuInput::take() {
    auto out = std::move(commands_);
    // A moved-from vector has no specified contents, so it is cleared explicitly.
    commands_.clear();
    return out;
}

// Commands already queued stay for take(). A d-pad button still down counts again only after a new
// press.
void MenuInput::release() {
    for (bool& d : dpad_) d = false;
    stickX_ = stickY_ = 0;
    held_ = -1;
    heldFor_ = sinceRepeat_ = 0;
}

}  // namespace bc

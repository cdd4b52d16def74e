#pragma once
// What keys and pads ask of the menus: move the focus, press the focused button, go back (a
// pad's B; Esc is the window's own key, since it pauses a ride too). The arrows repeat as the
// keyboard repeats them; a pad's d-pad and left stick (past a dead zone)
// repeat while held, after a first pause.
#include <SDL.h>

#include <vector>

#include "engine/render/ui_focus.h"

namespace bc {

enum class MenuCommand { Up, Down, Left, Right, Press, Back };

struct MenuRepeat {
    float deadZone = 0.5f;    // of the stick's throw
    float firstDelay = 0.4f;  // seconds held before the first repeat
    float interval = 0.13f;   // seconds between repeats
};

class MenuInput {
public:
    explicit MenuInput(MenuRepeat repeat = {}) : repeat_(repeat) {}

    // Feeds one event; keys and pad buttons give their command at once.
    void handle(const SDL_Event& e);
    // Once a frame, by the frame's real time: a held direction repeats.
    void advance(float dt);
    // The commands since the last call, taken once.
    std::vector<MenuCommand> take();
    // Forgets what is held, so that nothing repeats into the next use (while riding).
    void release();

private:
    // The direction the d-pad or else the stick holds; -1 for none.
    int heldDirection() const;

    MenuRepeat repeat_;
    std::vector<MenuCommand> commands_;
    bool dpad_[4] = {false, false, false, false};  // up, down, left, right
    float stickX_ = 0, stickY_ = 0;
    int held_ = -1;
    float heldFor_ = 0, sinceRepeat_ = 0;
};

ui::Direction directionOf(MenuCommand c);

}  // namespace bc

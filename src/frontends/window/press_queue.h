#pragma once
// Keys and controller buttons on their way to the settings screen's UI, which reads a press as a
// key or button that is down in a frame where it was up in the one before: several taps within
// one slow frame would be one. The queue hands the UI the events in their order, at most one
// press every other frame, so that every tap counts.
#include <SDL.h>

#include <array>
#include <deque>
#include <vector>

namespace bc {

class PressQueue {
public:
    // Keys and controller buttons wait their turn; true when `e` was one of them.
    bool push(const SDL_Event& e);
    // Once a frame: the waiting events up to and with the next press; none in the frame after a
    // press.
    std::vector<SDL_Event> takeFrame();
    // Everything waiting, for a part of the window that reads every press (the menus).
    std::vector<SDL_Event> takeAll();
    bool empty() const { return waiting_.empty(); }

    // The controller's buttons as the events handed out so far leave them.
    const std::array<bool, SDL_CONTROLLER_BUTTON_MAX>& padHeld() const { return padHeld_; }
    // A controller gone holds nothing: its releases will not come.
    void releasePad() { padHeld_.fill(false); }

private:
    void handOut(const SDL_Event& e);
    std::deque<SDL_Event> waiting_;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> padHeld_{};
    bool pressedLastFrame_ = false;
};

}  // namespace bc

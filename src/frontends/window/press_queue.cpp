#include "frontends/window/press_queue.h"

#include <algorithm>
#include <utility>

namespace bc {

namespace {

bool isPress(const SDL_Event& e) {
    // A key the keyboard repeats is held, not pressed again.
    return (e.type == SDL_KEYDOWN && !e.key.repeat) || e.type == SDL_CONTROLLERBUTTONDOWN;
}

// `up` lets go of what `down` presses.
bool releases(const SDL_Event& up, const SDL_Event& down) {
    if (up.type == SDL_KEYUP && down.type == SDL_KEYDOWN) return up.key.keysym.scancode == down.key.keysym.scancode;
    if (up.type == SDL_CONTROLLERBUTTONUP && down.type == SDL_CONTROLLERBUTTONDOWN) return up.cbutton.button == down.cbutton.button;
    return false;
}

}  // namespace

bool PressQueue::push(const SDL_Event& e) {
    const bool queued = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_CONTROLLERBUTTONDOWN ||
                        e.type == SDL_CONTROLLERBUTTONUP;
    if (queued) waiting_.push_back(e);
    return queued;
}

void PressQueue::handOut(const SDL_Event& e) {
    const bool pad = e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP;
    if (pad && e.cbutton.button < padHeld_.size()) padHeld_[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
}

std::vector<SDL_Event> PressQueue::takeFrame() {
    std::vector<SDL_Event> out;
    const bool pressedBefore = std::exchange(pressedLastFrame_, false);
    while (!waiting_.empty()) {
        const SDL_Event e = waiting_.front();
        if (isPress(e)) {
            // The UI settles a move in the frame after it (a scroll, a new focus) before it takes
            // the next; and a key let go and pressed again in one frame would look held throughout.
            if (pressedBefore || std::any_of(out.begin(), out.end(), [&](const SDL_Event& o) { return releases(o, e); }))
                break;
            pressedLastFrame_ = true;
        }
        waiting_.pop_front();
        handOut(e);
        out.push_back(e);
        if (pressedLastFrame_) break;
    }
    return out;
}

std::vector<SDL_Event> PressQueue::takeAll() {
    std::vector<SDL_Event> out(waiting_.begin(), waiting_.end());
    waiting_.clear();
    for (const SDL_Event& e : out) handOut(e);
    return out;
}

}  // namespace bc

#pragma once
// Puts the finished frames on the screen from a thread of its own, with a second OpenGL context
// that shares the game's objects. The game's context draws each frame into one of two textures
// and goes on with the next while this thread copies the last into the window and swaps: under
// the software renderer the copy to the screen takes milliseconds in which the next frame's
// drawing would otherwise wait. Without a second context the frames are shown as before, drawn
// into the window itself and swapped on the caller's thread.
#include <SDL.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "frontends/window/gl/offscreen_target.h"

namespace bc {

class WindowPresenter {
public:
    // Needs `context`, the window's, current on the calling thread; it stays current there.
    WindowPresenter(SDL_Window* window, SDL_GLContext context);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Binds where a frame of w x h pixels is drawn, and returns that framebuffer (the window's
    // own, 0, when the frames are shown in place). Drawing that binds a framebuffer of its own
    // binds this one again to draw into the window.
    unsigned begin(int w, int h);
    unsigned target() const { return target_; }
    // Hands the frame drawn since begin() on to be shown. Returns once the frame before it is on
    // the screen, so that no more than one finished frame waits.
    void show();
    // Returns once every frame handed over is on the screen.
    void finish();
    void setSwapInterval(int interval);
    bool threaded() const { return thread_.joinable(); }

private:
    struct Slot {
        gl::OffscreenTarget frame;
        int w = 0, h = 0;
        bool queued = false;  // handed to the thread and not yet on the screen
    };
    struct Shown {
        int slot;
        void* fence;  // a GLsync
    };
    void run();

    SDL_Window* window_;
    SDL_GLContext context_, own_ = nullptr;
    std::array<Slot, 2> slots_{};
    int current_ = 0;
    unsigned target_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Shown> queue_;
    int swapInterval_ = 0, swapIntervalSet_ = -1;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace bc

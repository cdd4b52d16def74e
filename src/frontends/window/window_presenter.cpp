/*
 * Draws frames on the caller's thread and shows them from a second one, passing two slots back and
 * forth. A slot belongs to the caller until show() sets its queued flag, and again once run()
 * clears it after the swap. One mutex guards the flags, the queue, the wanted swap interval and
 * the stop flag, and one condition variable tells of their changes. Each frame needs begin(), the
 * drawing, then show().
 */
#include "frontends/window/window_presenter.h"

#include <algorithm>

#include "frontends/window/gl/gl_api.h"

namespace bc {

WindowPresenter::WindowPresenter(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    own_ = SDL_GL_CreateContext(window_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating a context makes it current here, so the caller's is put back before the thread
    // starts: a context can be current on one thread only.
    SDL_GL_MakeCurrent(window_, context_);
    if (own_) thread_ = std::thread([this] { run(); });
}

WindowPresenter::~WindowPresenter() {
    if (thread_.joinable()) {
        // run() looks at stop_ before the queue, so a frame still waiting would be dropped.
        finish();  // the last frame too
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    if (own_) SDL_GL_DeleteContext(own_);
}

unsigned WindowPresenter::begin(int w, int h) {
    target_ = 0;
    if (threaded()) {
        current_ ^= 1;
        Slot& s = slots_[current_];
        {
            // Free already when the frame before was shown, since show() waited for it.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !s.queued; });
        }
        s.frame.resize(w, h);
        s.w = w;
        s.h = h;
        target_ = s.frame.framebuffer();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, w, h);
    return target_;
}

void WindowPresenter::show() {
    if (!threaded()) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    if (target_ == 0) return;  // a window of no pixels: nothing was drawn
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // the thread waits for the fence, which must have been sent to be signalled
    std::unique_lock lock(mutex_);
    slots_[current_].queued = true;
    queue_.push_back({current_, fence});
    changed_.notify_all();
    const Slot& before = slots_[current_ ^ 1];
    // Showing slot 1 waits for slot 0; the very first frame finds it free and returns at once.
    changed_.wait(lock, [&] { return !before.queued; });
}

void WindowPresenter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.queued; }); });
}

void WindowPresenter::setSwapInterval(int interval) {
    if (!threaded()) {
        SDL_GL_SetSwapInterval(interval);
        return;
    }
    // Only noted here, since the interval applies to the context current on the calling thread;
    // run() sets it before its next swap.
    std::lock_guard lock(mutex_);
    swapInterval_ = interval;
}

void WindowPresenter::run() {
    SDL_GL_MakeCurrent(window_, own_);
    unsigned read = 0;
    // Framebuffer objects are not shared between contexts as textures are, so the thread needs its
    // own.
    glGenFramebuffers(1, &read);
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        const Shown next = queue_.front();
        queue_.pop_front();
        const Slot& slot = slots_[next.slot];
        const unsigned texture = slot.frame.texture();
        const int w = slot.w, h = slot.h;
        const int interval = swapInterval_;
        // The slow part runs unlocked; the slot stays untouched meanwhile because it is still
        // queued.
        lock.unlock();

        const GLsync fence = static_cast<GLsync>(next.fence);
        glClientWaitSync(fence, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(fence);
        // swapIntervalSet_ starts at -1, so the initial 0 is set as well.
        if (interval != swapIntervalSet_) {
            SDL_GL_SetSwapInterval(interval);
            swapIntervalSet_ = interval;
        }
        // Attached again each time: the slot's texture may have been made anew at another size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window_);

        lock.lock();
        slots_[next.slot].queued = false;
        changed_.notify_all();
    }
    glDeleteFramebuffers(1, &read);
    // Released here so that the destructor can delete it from another thread.
    SDL_GL_MakeCurrent(window_, nullptr);
}

}  // namespace bc

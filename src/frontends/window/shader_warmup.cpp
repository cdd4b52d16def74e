#include "frontends/window/shader_warmup.h"

#include <cstdio>
#include <exception>

#include "frontends/window/gl/render_preset.h"
#include "frontends/window/program_warmup.h"

namespace bc {

ShaderWarmup::ShaderWarmup(SDL_Window* window, SDL_GLContext context) : window_(window) {
    // Not shared: it builds objects of its own, and only the driver's cache is common.
    own_ = SDL_GL_CreateContext(window_);
    SDL_GL_MakeCurrent(window_, context);
    if (own_) thread_ = std::thread([this] { run(); });
}

ShaderWarmup::~ShaderWarmup() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    if (own_) SDL_GL_DeleteContext(own_);
}

void ShaderWarmup::want(Quality quality, bool scaled) {
    if (!own_) return;
    const Job job{quality, scaled};
    std::lock_guard lock(mutex_);
    if (asked_ && wanted_ == job) return;
    wanted_ = job;
    asked_ = true;
    changed_.notify_all();
}

void ShaderWarmup::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !thread_.joinable() || !asked_ || (!busy_ && built_.count(wanted_)); });
}

void ShaderWarmup::run() {
    SDL_GL_MakeCurrent(window_, own_);
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || (asked_ && !built_.count(wanted_)); });
        if (stopping_) break;
        const Job job = wanted_;
        busy_ = true;
        lock.unlock();
        bool done = false;
        try {
            ProgramWarmup warmup(gl::presetFor(job.first), job.second);
            bool more = true;
            while (more) {
                more = warmup.step();
                std::lock_guard check(mutex_);
                if (stopping_ || wanted_ != job) break;
            }
            done = !more;
        } catch (const std::exception& e) {
            // The game builds the programs itself then, and says what failed if it fails too.
            std::fprintf(stderr, "bikechase: building the shaders ahead failed: %s\n", e.what());
            done = true;
        }
        lock.lock();
        busy_ = false;
        if (done) built_.insert(job);
        changed_.notify_all();
    }
    lock.unlock();
    SDL_GL_MakeCurrent(window_, nullptr);
}

}  // namespace bc

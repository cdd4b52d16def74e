#include "frontends/window/shader_warmup.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "frontends/window/gl/render_preset.h"
#include "frontends/window/program_warmup.h"

namespace bc {

ShaderWarmup::ShaderWarmup(SDL_Window* window, SDL_GLContext context, int workers)
    : window_(window), context_(context), workers_(workers) {}

ShaderWarmup::~ShaderWarmup() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    joinThreads();
}

int ShaderWarmup::workersFor(unsigned cores) { return std::clamp(static_cast<int>(cores / 4), 1, 4); }

void ShaderWarmup::want(Quality quality, bool scaled) {
    const Job job{quality, scaled};
    std::unique_lock lock(mutex_);
    if (asked_ && wanted_ == job && (live_ > 0 || built_.count(job))) return;
    wanted_ = job;
    asked_ = true;
    startWanted(lock);
}

void ShaderWarmup::finish() {
    std::unique_lock lock(mutex_);
    while (asked_ && !built_.count(wanted_)) {
        startWanted(lock);
        if (!built_.count(wanted_)) changed_.wait(lock);
    }
    lock.unlock();
    joinThreads();
}

void ShaderWarmup::joinThreads() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void ShaderWarmup::startWanted(std::unique_lock<std::mutex>& lock) {
    if (live_ > 0) {
        // Stopped after the draws under way; a later call starts what is asked.
        if (building_ != wanted_) ++build_;
        return;
    }
    if (built_.count(wanted_)) return;
    lock.unlock();
    joinThreads();
    // Not shared: each builds objects of its own, and only the driver's cache is common.
    std::vector<SDL_GLContext> contexts;
    for (int i = 0; i < workers_; ++i)
        if (SDL_GLContext own = SDL_GL_CreateContext(window_)) contexts.push_back(own);
    SDL_GL_MakeCurrent(window_, context_);
    lock.lock();
    if (contexts.empty()) {
        built_.insert(wanted_);  // no second context: the game builds them itself
        return;
    }
    const unsigned long build = ++build_;
    building_ = wanted_;
    live_ = static_cast<int>(contexts.size());
    next_ = steps_ = 0;
    givenUp_ = false;
    for (SDL_GLContext c : contexts) threads_.emplace_back([this, c, build, job = building_] { run(c, build, job); });
}

void ShaderWarmup::run(SDL_GLContext context, unsigned long build, Job job) {
    SDL_GL_MakeCurrent(window_, context);
    try {
        ProgramWarmup warmup(gl::presetFor(job.first), job.second);
        while (true) {
            std::size_t step = 0;
            {
                std::lock_guard lock(mutex_);
                if (stopping_ || build_ != build || givenUp_) break;
                steps_ = warmup.steps();
                if (next_ >= steps_) break;
                step = next_++;
            }
            warmup.draw(step);
        }
    } catch (const std::exception& e) {
        // The game builds the programs itself then, and says what failed if it fails too.
        std::fprintf(stderr, "bikechase: building the shaders ahead failed: %s\n", e.what());
        std::lock_guard lock(mutex_);
        if (build_ == build) givenUp_ = true;
    }
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context);
#ifdef __GLIBC__
    // The builds' memory was freed in this thread's own heap, which keeps it otherwise.
    malloc_trim(0);
#endif
    std::lock_guard lock(mutex_);
    // The last thread out of a build that was handed out whole finishes it.
    if (--live_ == 0 && build_ == build && (next_ >= steps_ || givenUp_)) built_.insert(job);
    changed_.notify_all();
}

}  // namespace bc

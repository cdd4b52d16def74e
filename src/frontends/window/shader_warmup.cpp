#include "frontends/window/shader_warmup.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "frontends/window/gl/render_preset.h"
#include "frontends/window/program_warmup.h"

namespace bc {

ShaderWarmup::ShaderWarmup(SDL_Window* window, SDL_GLContext context, int workers) : window_(window) {
    // Not shared: each builds objects of its own, and only the driver's cache is common.
    for (int i = 0; i < workers; ++i)
        if (SDL_GLContext own = SDL_GL_CreateContext(window_)) workers_.push_back({own, {}});
    SDL_GL_MakeCurrent(window_, context);
    for (Worker& w : workers_) w.thread = std::thread([this, c = w.context] { run(c); });
}

ShaderWarmup::~ShaderWarmup() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (Worker& w : workers_) {
        w.thread.join();
        SDL_GL_DeleteContext(w.context);
    }
}

int ShaderWarmup::workersFor(unsigned cores) { return std::clamp(static_cast<int>(cores / 4), 1, 4); }

void ShaderWarmup::want(Quality quality, bool scaled) {
    if (workers_.empty()) return;
    const Job job{quality, scaled};
    std::lock_guard lock(mutex_);
    if (asked_ && wanted_ == job) return;
    wanted_ = job;
    asked_ = true;
    ++job_;
    next_ = steps_ = 0;
    givenUp_ = false;
    changed_.notify_all();
}

bool ShaderWarmup::builtAll() const { return !asked_ || built_.count(wanted_) > 0; }

void ShaderWarmup::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return workers_.empty() || builtAll(); });
}

void ShaderWarmup::run(SDL_GLContext context) {
    SDL_GL_MakeCurrent(window_, context);
    unsigned long taken = 0;  // the last request this worker drew for
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || (job_ != taken && !builtAll()); });
        if (stopping_) break;
        taken = job_;
        const Job job = wanted_;
        ++busy_;
        lock.unlock();
        try {
            ProgramWarmup warmup(gl::presetFor(job.first), job.second);
            while (true) {
                std::size_t step = 0;
                {
                    std::lock_guard hand(mutex_);
                    if (stopping_ || job_ != taken || givenUp_) break;
                    steps_ = warmup.steps();
                    if (next_ >= steps_) break;
                    step = next_++;
                }
                warmup.draw(step);
            }
        } catch (const std::exception& e) {
            // The game builds the programs itself then, and says what failed if it fails too.
            std::fprintf(stderr, "bikechase: building the shaders ahead failed: %s\n", e.what());
            std::lock_guard give(mutex_);
            if (job_ == taken) givenUp_ = true;
        }
        lock.lock();
        // The last worker out of a request that was handed out whole finishes it.
        if (--busy_ == 0 && job_ == taken && (next_ >= steps_ || givenUp_)) built_.insert(job);
        changed_.notify_all();
    }
    lock.unlock();
    SDL_GL_MakeCurrent(window_, nullptr);
}

}  // namespace bc

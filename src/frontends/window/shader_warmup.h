#pragma once
// Draws with the scene's programs ahead of the ride (see ProgramWarmup), in an OpenGL context of
// its own on a thread of its own, for the graphics quality and scene scale last asked for. On a
// machine whose shader cache is empty the first ride would otherwise stop for seconds at its
// start and for a tenth of a second at each new program; the menu leaves time to build them.
#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "frontends/window/quality.h"

namespace bc {

class ShaderWarmup {
public:
    // Needs `context`, the window's, current on the calling thread; it stays current there.
    // Without a second context it does nothing.
    ShaderWarmup(SDL_Window* window, SDL_GLContext context);
    ~ShaderWarmup();
    ShaderWarmup(const ShaderWarmup&) = delete;
    ShaderWarmup& operator=(const ShaderWarmup&) = delete;

    // The quality and scene scale the frames are drawn at: their programs are built next, unless
    // they were already. What was being built for another is left unfinished.
    void want(Quality quality, bool scaled);
    // Returns once nothing is left to build for what was asked.
    void finish();

private:
    using Job = std::pair<Quality, bool>;
    void run();

    SDL_Window* window_;
    SDL_GLContext own_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Job wanted_{};
    bool asked_ = false, busy_ = false, stopping_ = false;
    std::set<Job> built_;
};

}  // namespace bc

#pragma once
// Draws with the scene's programs ahead of the ride (see ProgramWarmup), in OpenGL contexts of
// their own on threads of their own, for the graphics quality and scene scale last asked for. On
// a machine whose shader cache is empty the first ride would otherwise stop for seconds at its
// start and for a tenth of a second at each new program; the menu leaves time to build them.
#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "frontends/window/quality.h"

namespace bc {

class ShaderWarmup {
public:
    // Needs `context`, the window's, current on the calling thread; it stays current there.
    // `workers` threads share the draws out; with no second context it does nothing.
    ShaderWarmup(SDL_Window* window, SDL_GLContext context, int workers);
    ~ShaderWarmup();
    ShaderWarmup(const ShaderWarmup&) = delete;
    ShaderWarmup& operator=(const ShaderWarmup&) = delete;

    // The threads spared for it on a machine of `cores`: one core in four (the game draws on the
    // others meanwhile), so that an empty cache is filled while the player is in the menu.
    static int workersFor(unsigned cores);

    // The quality and scene scale the frames are drawn at: their programs are built next, unless
    // they were already. What was being built for another is left unfinished.
    void want(Quality quality, bool scaled);
    // Returns once nothing is left to build for what was asked.
    void finish();

private:
    using Job = std::pair<Quality, bool>;
    struct Worker {
        SDL_GLContext context = nullptr;
        std::thread thread;
    };
    void run(SDL_GLContext context);
    bool builtAll() const;

    SDL_Window* window_;
    std::vector<Worker> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Job wanted_{};
    bool asked_ = false, stopping_ = false;
    unsigned long job_ = 0;     // counts the requests, so that each worker takes each one once
    std::size_t next_ = 0, steps_ = 0;  // the request's next draw to hand out, and its draws
    int busy_ = 0;              // workers drawing for the request
    bool givenUp_ = false;      // a draw for it failed: the game builds the rest itself
    std::set<Job> built_;
};

}  // namespace bc

#pragma once
// Draws with the scene's programs ahead of the ride (see ProgramWarmup), in OpenGL contexts of
// their own on threads of their own, for the graphics quality and scene scale last asked for. On
// a machine whose shader cache is empty the first ride would otherwise stop for seconds at its
// start and for a tenth of a second at each new program; the menu leaves time to build them.
// The threads and their contexts end with each build, which gives their memory back.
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
    // `context` is the window's. `workers` threads share each build's draws out.
    ShaderWarmup(SDL_Window* window, SDL_GLContext context, int workers);
    ~ShaderWarmup();
    ShaderWarmup(const ShaderWarmup&) = delete;
    ShaderWarmup& operator=(const ShaderWarmup&) = delete;

    // The threads spared for it on a machine of `cores`: one core in four (the game draws on the
    // others meanwhile), so that an empty cache is filled while the player is in the menu.
    static int workersFor(unsigned cores);

    // The quality and scene scale the frames are drawn at, told every frame from the thread the
    // window's context is current on: their programs are built next, unless they were already.
    // A build for another is stopped after the draws under way, and this one starts once its
    // threads are gone.
    void want(Quality quality, bool scaled);
    // Returns once the programs last asked for are built and its threads have ended (on the
    // same thread as want()).
    void finish();

private:
    using Job = std::pair<Quality, bool>;
    // Joins the threads of a build that ended and starts the one asked for, if it is not built.
    void startWanted(std::unique_lock<std::mutex>& lock);
    void run(SDL_GLContext context, unsigned long build, Job job);
    void joinThreads();  // of builds that ended or were told to stop

    SDL_Window* window_;
    SDL_GLContext context_;
    int workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Job wanted_{};
    bool asked_ = false, stopping_ = false;
    unsigned long build_ = 0;   // counts the builds started; a worker stops once it is not its own
    Job building_{};            // what build_ builds
    int live_ = 0;              // its threads that have not ended
    std::size_t next_ = 0, steps_ = 0;  // its next draw to hand out, and its draws
    bool givenUp_ = false;      // a draw of it failed: the game builds the rest itself
    std::set<Job> built_;       // or given up
};

}  // namespace bc

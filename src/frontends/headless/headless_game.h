#pragma once
// The headless front end: the engine on scripted input, recorded services and ads nobody
// watches, with the one outer loop. `bikechase sim`, the benchmarks, the tools and the tests
// run the game through it.
#include <string>
#include <vector>

#include "frontends/frame_loop.h"
#include "frontends/startup.h"

namespace bc {

class HeadlessGame {
public:
    // Throws std::runtime_error when nothing can be set up. `adSeconds`: how long a simulated
    // full-screen ad stays up (nobody watches one headless, but a replayed ride had them).
    HeadlessGame(const GameEntry& game, const StartOptions& options, double adSeconds = 0);
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    EngineLoop& engine() { return *started_.engine; }
    const EngineLoop& engine() const { return *started_.engine; }
    ScriptedInput& input() { return *started_.input; }
    FrameLoop& loop() { return loop_; }
    const std::vector<std::string>& warnings() const { return started_.warnings; }
    void startLevel(int n) { started_.startLevel(n); }
    // The pilot rides through this game's input from the next frame on.
    void ride(Pilot& pilot) { loop_.ride(pilot, input()); }

private:
    StartedEngine started_;
    FrameLoop loop_;
};

}  // namespace bc

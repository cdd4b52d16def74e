#pragma once
// The one outer loop every front end runs, a frame at a time: the input's turn, the pilot's, the
// engine's frame, the end of the frame (presses last one frame).
#include <functional>

#include "frontends/pilot.h"
#include "engine/core/engine_loop.h"

namespace bc {

class FrameLoop {
public:
    // `endOfFrame`: what the input does once a frame has run.
    FrameLoop(EngineLoop& engine, std::function<void()> endOfFrame);

    // Reads or replays the player's input for a frame of `dt` seconds.
    void setInput(std::function<void(float dt)> input) { input_ = std::move(input); }
    // Attaches `pilot` to `input` and gives it its turn in every frame from now on.
    void ride(Pilot& pilot, ScriptedInput& input) {
        pilot.attach(engine_, input);
        pilot_ = &pilot;
    }
    // While this holds, the engine's time stands: the frame is not run (an unfocused window).
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // The turns of one frame, for a front end that times them apart.
    void input(float dt) { if (input_) input_(dt); }
    // The pilot waits, as the engine's frames do, while the scene's long work runs.
    void pilot() { if (pilot_ && !engine_.backgroundWork()) pilot_->frame(); }
    void step(float dt);
    void frame(float dt) {
        input(dt);
        pilot();
        step(dt);
    }
    // Runs frames of `dt` until `frames` have run or `stop` holds after one; returns the frames run.
    long run(long frames, float dt, const std::function<bool()>& stop = {});

    // Frames run so far.
    long frames() const { return frames_; }
    // Whether the engine ran the last frame as one of the game's (it stands while held, and
    // while a scene's long work goes on).
    bool lastFrameRan() const { return ran_; }
    EngineLoop& engine() { return engine_; }

private:
    EngineLoop& engine_;
    std::function<void()> endOfFrame_;
    std::function<void(float)> input_;
    Pilot* pilot_ = nullptr;
    std::function<bool()> hold_;
    long frames_ = 0;
    bool ran_ = false;
};

}  // namespace bc

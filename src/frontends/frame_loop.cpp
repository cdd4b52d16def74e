#include "frontends/frame_loop.h"

namespace bc {

FrameLoop::FrameLoop(EngineLoop& engine, std::function<void()> endOfFrame)
    : engine_(engine), endOfFrame_(std::move(endOfFrame)) {}

void FrameLoop::step(float dt) {
    // A frame of a scene's long work moves no clock and runs nothing of the game: held or not,
    // the work goes on, and the frame is none of the game's.
    const bool work = engine_.backgroundWork().has_value();
    ran_ = !work && (!hold_ || !hold_());
    if (ran_ || work) engine_.frame(dt);
    endOfFrame_();
    ++frames_;
}

long FrameLoop::run(long frames, float dt, const std::function<bool()>& stop) {
    for (long f = 0; f < frames;) {
        frame(dt);
        ++f;
        if (stop && stop()) return f;
    }
    return frames;
}

}  // namespace bc

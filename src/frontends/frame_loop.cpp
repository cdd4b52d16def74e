#include "frontends/frame_loop.h"

namespace bc {

FrameLoop::FrameLoop(EngineLoop& engine, std::function<void()> endOfFrame)
    : engine_(engine), endOfFrame_(std::move(endOfFrame)) {}

void FrameLoop::step(float dt) {
    ran_ = !hold_ || !hold_();
    // A frame of a scene's long work moves no clock: held or not, the work goes on.
    if (ran_ || engine_.backgroundWork()) engine_.frame(dt);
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

#include "frontends/window/frame_record.h"

#include <cstdio>

#include "frontends/window/gl/gl_api.h"

#include "frontends/window/screenshot.h"
#include "frontends/window/window_runner.h"

namespace bc {

FrameRecord::FrameRecord(const WindowOptions& o)
    : screenshotFile_(o.screenshotFile), screenshotAt_(o.screenshotAt), screenshotDone_(o.screenshotFile.empty()), markOverlay_(o.overlayEvery > 0) {
    if (!o.frameTimesFile.empty()) times_.open(o.frameTimesFile);
}

bool FrameRecord::screenshotIfDue(double runTime, unsigned framebuffer, int w, int h) {
    if (screenshotDone_ || runTime < screenshotAt_) return true;
    screenshotDone_ = true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (writeScreenshot(screenshotFile_, w, h)) return true;
    std::fprintf(stderr, "bikechase: cannot write the screenshot %s\n", screenshotFile_.c_str());
    return false;
}

double FrameRecord::frameEnds() {
    const double frameMs = ms(start_, SDL_GetPerformanceCounter());
    // total, then its parts: the next frame's input and simulation, the scene submitted with the UI
    // laid out, the frame put together (the wait for the scene's drawing), the rest (handing it to
    // be shown, and waiting for the frame before on the screen); then, when the overlay
    // alternates, 1 or 0 for whether it was drawn
    if (times_) {
        times_ << frameMs << ' ' << ms(drawn_, simulated_) << ' ' << ms(start_, drawn_) << ' '
               << ms(simulated_, uiDone_) << ' ' << ms(uiDone_, SDL_GetPerformanceCounter());
        if (markOverlay_) times_ << ' ' << (overlayShown_ ? 1 : 0);
        times_ << '\n';
    }
    // The first line at once, so that the time to the first frame can be seen from outside.
    if (times_ && !flushed_) {
        times_.flush();
        flushed_ = true;
    }
    return frameMs;
}

}  // namespace bc

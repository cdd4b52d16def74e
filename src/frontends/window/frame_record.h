#pragma once
// What the window records of its frames: each frame's time and its parts to a file (for the frame
// benchmark), and a screenshot at a given second of the run.
#include <SDL.h>

#include <fstream>
#include <string>

namespace bc {

struct WindowOptions;

class FrameRecord {
public:
    explicit FrameRecord(const WindowOptions& options);

    // A frame's marks, in the order it passes them: submitted, the next one simulated, put together.
    void frameStarts() { start_ = SDL_GetPerformanceCounter(); }
    void drawn() { drawn_ = SDL_GetPerformanceCounter(); }
    void simulated() { simulated_ = SDL_GetPerformanceCounter(); }
    void uiDone() { uiDone_ = SDL_GetPerformanceCounter(); }
    // Whether this frame draws the overlay; written with the frame's line when the overlay alternates.
    void overlayShown(bool shown) { overlayShown_ = shown; }
    // Writes the screenshot of `framebuffer` once `runTime` reaches its second; false when it
    // cannot be written.
    bool screenshotIfDue(double runTime, unsigned framebuffer, int w, int h);
    // The frame ends: its line is written; returns its milliseconds.
    double frameEnds();

private:
    double ms(Uint64 a, Uint64 b) const { return (b - a) * 1000.0 / ticks_; }

    std::ofstream times_;
    std::string screenshotFile_;
    double screenshotAt_ = 0;
    bool screenshotDone_ = true;
    bool flushed_ = false;
    const bool markOverlay_;
    bool overlayShown_ = true;
    const double ticks_ = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 start_ = 0, simulated_ = 0, drawn_ = 0, uiDone_ = 0;
};

}  // namespace bc

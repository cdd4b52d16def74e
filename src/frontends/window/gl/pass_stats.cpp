/*
 * Collects draws, triangles and time per pass in frame_, which frameEnds() adds to sum_ and
 * clears. Time is charged when a pass is left: enter() and frameEnds() call lap() while current_
 * still names the pass that is ending. A timed frame has to begin with enter(Pass::Prepare), which
 * starts the clock.
 */
#include "frontends/window/gl/pass_stats.h"

#include <cstdio>
#include <cstdlib>

#include "frontends/window/gl/gl_api.h"

namespace bc::gl {

namespace {
constexpr int kFramesPerLine = 120;
constexpr const char* kNames[] = {"prepare", "shadow", "moving", "cells", "sky", "effects", "smoothing"};
static_assert(std::size(kNames) == static_cast<std::size_t>(Pass::Count));
}  // namespace

PassStats::PassStats() : timing_(std::getenv("BC_RENDER_STATS") != nullptr) {}

void PassStats::lap() {
    // Waits for the GPU, as otherwise the clock would measure little more than the submitting of
    // commands.
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    frame_[index(current_)].ms += std::chrono::duration<double, std::milli>(now - since_).count();
    since_ = now;
}

void PassStats::enter(Pass p) {
    if (timing_) {
        if (p == Pass::Prepare) since_ = std::chrono::steady_clock::now();
        else lap();
    }
    current_ = p;
}

void PassStats::frameEnds() {
    if (!timing_) {
        frame_ = {};
        current_ = Pass::Prepare;
        return;
    }
    lap();
    for (std::size_t i = 0; i < frame_.size(); ++i) {
        sum_[i].draws += frame_[i].draws;
        sum_[i].triangles += frame_[i].triangles;
        sum_[i].ms += frame_[i].ms;
    }
    frame_ = {};
    current_ = Pass::Prepare;
    if (++frames_ < kFramesPerLine) return;
    std::fprintf(stderr, "render stats, mean of %d frames (ms, draws, triangles):", frames_);
    // The counts divide as whole numbers: 300 draws over 120 frames print as 2.
    for (std::size_t i = 0; i < sum_.size(); ++i)
        std::fprintf(stderr, "  %s %.2f %zu %zu", kNames[i], sum_[i].ms / frames_, sum_[i].draws / frames_, sum_[i].triangles / frames_);
    std::fprintf(stderr, "\n");
    sum_ = {};
    frames_ = 0;
}

}  // namespace bc::gl

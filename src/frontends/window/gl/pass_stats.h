#pragma once
// Where a frame's drawing goes, for tuning the renderer: with BC_RENDER_STATS set, each pass is
// waited for on its own (glFinish) and timed, its draw calls and triangles counted, and the means
// over every 120 frames written to standard error. Off, it keeps no sums and writes nothing.
#include <array>
#include <chrono>
#include <cstddef>

namespace bc::gl {

enum class Pass { Prepare, Shadow, Moving, Cells, Sky, Effects, Smoothing, Count };

class PassStats {
public:
    PassStats();
    // The pass that the draws from now on belong to; when timing, the one before is finished
    // and its time taken.
    void enter(Pass p);
    void draw(std::size_t indices) {
        ++frame_[index(current_)].draws;
        frame_[index(current_)].triangles += indices / 3;
    }
    // The frame is drawn: adds it to the means, written out when their frames are complete.
    void frameEnds();

private:
    struct Counts {
        std::size_t draws = 0, triangles = 0;
        double ms = 0;
    };
    static std::size_t index(Pass p) { return static_cast<std::size_t>(p); }
    void lap();

    bool timing_ = false;
    Pass current_ = Pass::Prepare;
    std::chrono::steady_clock::time_point since_;
    std::array<Counts, static_cast<std::size_t>(Pass::Count)> frame_{}, sum_{};
    int frames_ = 0;
};

}  // namespace bc::gl

#pragma once
// The graphics quality of a first run, one that neither stored one nor was asked for one: chosen
// from how long the first frames take to draw.
#include <optional>
#include <vector>

#include "frontends/window/quality.h"

namespace bc {

// The quality that fits a machine that draws a medium frame (scene and UI) in `medianMs`.
Quality qualityForDrawTime(double medianMs);

// Measures the drawing of the first frames, drawn at medium, and picks from their median.
class QualityProbe {
public:
    static constexpr int kSkipped = 10;   // the first frames pay for uploads and shader builds
    static constexpr int kMeasured = 30;
    bool measuring() const { return !done_; }
    // One frame's drawing time; the choice once enough frames were seen, then nothing more.
    std::optional<Quality> add(double ms);

private:
    int seen_ = 0;
    bool done_ = false;
    std::vector<double> times_;
};

}  // namespace bc

#pragma once
// The graphics quality a run starts with: the option's, else the one saved in the settings
// store, else one chosen from how long the first frames take to draw, then saved.
#include <optional>
#include <vector>

#include "frontends/window/quality.h"
#include "frontends/window/window_settings.h"  // kQualityKey
#include "platform/settings.h"

namespace bc {


// The saved quality; none when absent or not a quality's name.
std::optional<Quality> savedQuality(const SettingsStore& settings);
void saveQuality(SettingsStore& settings, Quality q);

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

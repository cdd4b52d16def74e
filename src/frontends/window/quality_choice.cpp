#include "frontends/window/quality_choice.h"

#include <algorithm>

namespace bc {

Quality qualityForDrawTime(double medianMs) {
    // High costs about half as much again as medium; leave room for the simulation.
    if (medianMs <= 6.0) return Quality::High;
    if (medianMs <= 12.0) return Quality::Medium;
    return Quality::Low;
}

std::optional<Quality> QualityProbe::add(double ms) {
    if (done_ || ++seen_ <= kSkipped) return std::nullopt;
    times_.push_back(ms);
    if (static_cast<int>(times_.size()) < kMeasured) return std::nullopt;
    done_ = true;
    std::nth_element(times_.begin(), times_.begin() + kMeasured / 2, times_.end());
    return qualityForDrawTime(times_[kMeasured / 2]);
}

}  // namespace bc

#pragma once
// The graphics quality presets: what the renderer spends on shadows, smoothing, distance and
// effects. Chosen by option or by the settings screen.
#include <optional>
#include <string_view>

namespace bc {

enum class Quality { Low, Medium, High };

inline std::string_view qualityName(Quality q) {
    switch (q) {
        case Quality::Low: return "low";
        case Quality::Medium: return "medium";
        case Quality::High: return "high";
    }
    return "medium";
}

inline std::optional<Quality> parseQuality(std::string_view name) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High})
        if (qualityName(q) == name) return q;
    return std::nullopt;
}

}  // namespace bc

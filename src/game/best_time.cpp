/*
 * Keeps one best time per level in the settings store, as whole milliseconds, and formats it for
 * display.
 */
#include "game/best_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bc {

std::string bestTimeKey(int level) { return "BestTime." + std::to_string(level); }

std::optional<int> bestTimeMs(const SettingsStore& store, int level) {
    const std::string key = bestTimeKey(level);
    if (!store.hasKey(key)) return std::nullopt;
    // A text, a zero or a negative number under the key is no time anybody rode.
    const int ms = store.getInt(key);
    return ms > 0 ? std::optional<int>(ms) : std::nullopt;
}

bool recordBestTime(SettingsStore& store, int level, double seconds) {
    // Written as a negated test so that NaN is refused too. The upper limit keeps the milliseconds
    // at 1e9 or less, within an int.
    if (!(seconds > 0) || seconds > 1e6) return false;
    const int ms = std::max(1, static_cast<int>(std::lround(seconds * 1000)));
    const std::optional<int> best = bestTimeMs(store, level);
    if (best && *best <= ms) return false;
    store.setInt(bestTimeKey(level), ms);
    return true;
}

std::string formatRaceTime(int ms) {
    // Rounding before splitting lets carries through: 59995 ms becomes 6000 hundredths and prints
    // 1:00.00.
    const int hundredths = (ms + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

}  // namespace bc

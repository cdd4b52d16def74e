#pragma once
// The best time of each completed level: game time from the level's start to its last
// checkpoint, kept in the settings store in whole milliseconds under "BestTime.<level>".
#include <optional>
#include <string>

#include "platform/settings.h"

namespace bc {

std::string bestTimeKey(int level);
std::optional<int> bestTimeMs(const SettingsStore& store, int level);
// Keeps `seconds` when the level has no best time yet or it beats the one kept; true then.
bool recordBestTime(SettingsStore& store, int level, double seconds);
// "1:52.34": minutes, seconds and hundredths.
std::string formatRaceTime(int ms);

}  // namespace bc

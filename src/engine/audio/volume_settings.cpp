/*
 * Reads the player's volumes from the settings store into a Mix and writes single volumes back as
 * text. Both ways go through volumeKey, so a group with an empty key is neither read nor stored. A
 * missing or bad value leaves the Mix at its default, and only a bad one adds a warning.
 */
#include "engine/audio/volume_settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bc::audio {

std::string volumeKey(std::optional<VolumeGroup> group) {
    if (!group) return "MasterVolume";
    switch (*group) {
        case VolumeGroup::Engine: return "EngineVolume";
        case VolumeGroup::Effects: return "EffectsVolume";
        case VolumeGroup::Siren: return "SirenVolume";
        case VolumeGroup::Music: return "MusicVolume";
        case VolumeGroup::Ui: return {};
    }
    return {};
}

namespace {

// The stored volume under `key`; nothing when there is none, and a warning when it is bad.
std::optional<float> storedVolume(const SettingsStore& store, const std::string& key, float fallback,
                                  std::vector<std::string>& warnings) {
    if (!store.hasKey(key)) return std::nullopt;
    const std::optional<std::string> text = store.getString(key);
    float v = NAN;
    if (text) {
        const char* end = text->data() + text->size();
        auto [ptr, ec] = std::from_chars(text->data(), end, v);
        // The whole text must be a number: 0.5x parses as 0.5 but stops before the end, and NAN
        // then fails the test below.
        if (ec != std::errc() || ptr != end) v = NAN;
    }
    if (std::isfinite(v) && v >= 0 && v <= 1) return v;
    char fb[32];
    std::snprintf(fb, sizeof fb, "%g", fallback);
    warnings.push_back("settings key '" + key + "': " +
                       (text ? "'" + *text + "' is not a volume from 0 to 1" : std::string("holds a whole number, not a volume")) +
                       "; using " + fb + " and leaving the stored value as it is");
    return std::nullopt;
}

}  // namespace

Mix readStoredMix(const SettingsStore& store, std::vector<std::string>& warnings) {
    Mix mix;
    if (auto v = storedVolume(store, volumeKey(std::nullopt), mix.master(), warnings)) mix.setMaster(*v);
    for (std::size_t i = 0; i < kVolumeGroupCount; ++i) {
        const auto g = static_cast<VolumeGroup>(i);
        const std::string key = volumeKey(g);
        if (key.empty()) continue;
        // mix.group(g) is still the default here, so the warning names the value that will really
        // be used.
        if (auto v = storedVolume(store, key, mix.group(g), warnings)) mix.setGroup(g, *v);
    }
    return mix;
}

bool storeVolume(SettingsStore& store, std::optional<VolumeGroup> group, float volume) {
    const std::string key = volumeKey(group);
    if (key.empty()) return false;
    char text[32];
    // Clamped first and cut to three significant digits, so that storedVolume accepts the text:
    // 0.12345 becomes 0.123, and 1.7 becomes 1.
    std::snprintf(text, sizeof text, "%.3g", clampVolume(volume));
    store.setString(key, text);
    return true;
}

}  // namespace bc::audio

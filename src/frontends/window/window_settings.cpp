#include "frontends/window/window_settings.h"

#include <array>

namespace bc {

namespace {

constexpr std::array<IntSetting, 8> kInts{{
    {"MasterVolume", &WindowSettings::masterVolume, 0, 100},
    {"EngineVolume", &WindowSettings::engineVolume, 0, 100},
    {"EffectsVolume", &WindowSettings::effectsVolume, 0, 100},
    {"SirenVolume", &WindowSettings::sirenVolume, 0, 100},
    {"MusicVolume", &WindowSettings::musicVolume, 0, 100},
    {"ResolutionScale", &WindowSettings::resolutionScale, 50, 100},
    {"FrameCap", &WindowSettings::frameCap, 0, 1000},
    {"TextSize", &WindowSettings::textSize, 75, 150},
}};

constexpr std::array<FlagSetting, 3> kFlags{{
    {"FullScreen", &WindowSettings::fullscreen},
    {"VSync", &WindowSettings::vsync},
    {"OnScreenControls", &WindowSettings::touchControls},
}};

std::string held(const SettingsStore& store, std::string_view key) {
    if (auto text = store.getString(key)) return "'" + *text + "'";
    return std::to_string(store.getInt(key));
}

}  // namespace

std::span<const IntSetting> intSettings() { return kInts; }
std::span<const FlagSetting> flagSettings() { return kFlags; }

WindowSettings loadWindowSettings(const SettingsStore& store, std::vector<std::string>& warnings) {
    WindowSettings s;
    auto damaged = [&](std::string_view key, const std::string& wanted, const std::string& kept) {
        warnings.push_back("settings: " + std::string(key) + " holds " + held(store, key) + ", not " + wanted + "; using " + kept);
    };
    for (const IntSetting& i : kInts) {
        if (!store.hasKey(i.key)) continue;
        const int v = store.getInt(i.key);
        if (!store.getString(i.key) && v >= i.low && v <= i.high) s.*i.member = v;
        else damaged(i.key, "a number from " + std::to_string(i.low) + " to " + std::to_string(i.high), std::to_string(s.*i.member));
    }
    for (const FlagSetting& f : kFlags) {
        if (!store.hasKey(f.key)) continue;
        const int v = store.getInt(f.key);
        if (!store.getString(f.key) && (v == 0 || v == 1)) s.*f.member = v == 1;
        else damaged(f.key, "0 or 1", s.*f.member ? "1" : "0");
    }
    if (store.hasKey(kQualityKey)) {
        const auto q = parseQuality(store.getString(kQualityKey).value_or(""));
        if (q) s.quality = *q;
        else damaged(kQualityKey, "low, medium or high", std::string(qualityName(s.quality)));
    }
    return s;
}

void saveWindowSetting(const WindowSettings& s, std::string_view key, SettingsStore& store) {
    for (const IntSetting& i : kInts)
        if (i.key == key) store.setInt(key, s.*i.member);
    for (const FlagSetting& f : kFlags)
        if (f.key == key) store.setInt(key, s.*f.member ? 1 : 0);
    if (key == kQualityKey) store.setString(key, qualityName(s.quality));
}

}  // namespace bc

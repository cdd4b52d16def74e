#pragma once
// The window's own settings, kept in the settings store under keys of its own and read at
// start: volumes, window mode, resolution scale, frame cap and vsync, graphics quality,
// on-screen controls and text size. The volumes are the sound's: read with its mix, written
// under its keys. A stored value that is not one of the setting's values
// keeps the default for the run, stays in the store untouched and adds a line to the warnings.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mix.h"
#include "frontends/window/quality.h"
#include "platform/settings.h"

namespace bc {

struct WindowSettings {
    // Percent, 0 .. 100; music sits under the rest until the player moves it.
    int masterVolume = 100, engineVolume = 100, effectsVolume = 100, sirenVolume = 100, musicVolume = 60;
    bool fullscreen = false;
    int resolutionScale = 100;  // percent of the drawable the scene is drawn at, 50 .. 100
    int frameCap = 60;          // frames a second; 0 for none
    bool vsync = true;
    Quality quality = Quality::Medium;
    bool qualityChosen = false;  // stored, even damaged, or asked for; else the first frames measure it
    bool touchControls = true;
    int textSize = 100;         // percent, 75 .. 150
};

// One integer setting: its store key, its member and the values it takes; a volume, in percent,
// is stored as the sound stores it.
struct IntSetting {
    std::string_view key;
    int WindowSettings::* member;
    int low, high;
    bool volume = false;
};
// One on-off setting, stored as 0 or 1.
struct FlagSetting {
    std::string_view key;
    bool WindowSettings::* member;
};

std::span<const IntSetting> intSettings();
std::span<const FlagSetting> flagSettings();
inline constexpr std::string_view kQualityKey = "GraphicsQuality";

// All but the volumes, which come with the sound's mix (takeVolumes).
WindowSettings loadWindowSettings(const SettingsStore& store, std::vector<std::string>& warnings);
void takeVolumes(const audio::Mix& mix, WindowSettings& s);
// `mix` with the volumes of `s`.
audio::Mix mixOf(const WindowSettings& s, audio::Mix mix);
// Writes the one setting under `key` as `s` holds it.
void saveWindowSetting(const WindowSettings& s, std::string_view key, SettingsStore& store);

}  // namespace bc

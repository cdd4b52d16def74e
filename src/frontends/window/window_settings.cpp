/*
 * Carries settings between the store, a WindowSettings and the sound's mix by walking two tables
 * that tie each key to a member. Loading checks every stored value but the volumes, which come
 * from the mix through takeVolumes() and go back to it through mixOf(). Saving writes a single
 * key. The quality stands outside the tables, as it is stored by name.
 */
#include "frontends/window/window_settings.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/audio/volume_settings.h"

namespace bc {

namespace {

// The count must match the rows: a missing row would leave an empty key and a null member.
constexpr std::array<IntSetting, 8> kInts{{
    {"MasterVolume", &WindowSettings::masterVolume, 0, 100, true},
    {"EngineVolume", &WindowSettings::engineVolume, 0, 100, true},
    {"EffectsVolume", &WindowSettings::effectsVolume, 0, 100, true},
    {"SirenVolume", &WindowSettings::sirenVolume, 0, 100, true},
    {"MusicVolume", &WindowSettings::musicVolume, 0, 100, true},
    {"ResolutionScale", &WindowSettings::resolutionScale, 50, 100},
    {"FrameCap", &WindowSettings::frameCap, 0, 1000},
    {"TextSize", &WindowSettings::textSize, 75, 150},
}};

constexpr std::array<FlagSetting, 3> kFlags{{
    {"FullScreen", &WindowSettings::fullscreen},
    {"VSync", &WindowSettings::vsync},
    {"OnScreenControls", &WindowSettings::touchControls},
}};

// Text is quoted and a number is not, so a warning tells '60' from 60.
std::string held(const SettingsStore& store, std::string_view key) {
    if (auto text = store.getString(key)) return "'" + *text + "'";
    return std::to_string(store.getInt(key));
}

// The sound's group of a volume's key; none for the master's.
std::optional<audio::VolumeGroup> groupOf(std::string_view key) {
    // A key that matches no group gives none, which the callers take as the master volume.
    for (std::size_t i = 0; i < audio::kVolumeGroupCount; ++i)
        if (audio::volumeKey(static_cast<audio::VolumeGroup>(i)) == key) return static_cast<audio::VolumeGroup>(i);
    return std::nullopt;
}

float fraction(int percent) { return percent / 100.0f; }
// Rounded, not cut off: 0.996 gives 100, where a plain cast would give 99.
int percent(float fraction) { return static_cast<int>(std::lround(fraction * 100)); }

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
        if (i.volume) continue;
        const int v = store.getInt(i.key);
        // A number stored as text is refused too. A ResolutionScale of 40 lies outside 50 to 100,
        // so the default 100 stays and the warning names both.
        if (!store.getString(i.key) && v >= i.low && v <= i.high) s.*i.member = v;
        else damaged(i.key, "a number from " + std::to_string(i.low) + " to " + std::to_string(i.high), std::to_string(s.*i.member));
    }
    for (const FlagSetting& f : kFlags) {
        if (!store.hasKey(f.key)) continue;
        const int v = store.getInt(f.key);
        // Any other number, such as 2, counts as damaged and not as on.
        if (!store.getString(f.key) && (v == 0 || v == 1)) s.*f.member = v == 1;
        else damaged(f.key, "0 or 1", s.*f.member ? "1" : "0");
    }
    if (store.hasKey(kQualityKey)) {
        // Set before the name is parsed, so that a damaged choice is not measured anew and saved
        // over.
        s.qualityChosen = true;
        const auto q = parseQuality(store.getString(kQualityKey).value_or(""));
        if (q) s.quality = *q;
        else damaged(kQualityKey, "low, medium or high", std::string(qualityName(s.quality)));
    }
    return s;
}

void takeVolumes(const audio::Mix& mix, WindowSettings& s) {
    for (const IntSetting& i : kInts)
        if (i.volume) {
            const auto g = groupOf(i.key);
            s.*i.member = percent(g ? mix.group(*g) : mix.master());
        }
}

// The mix comes by value: the caller's own stays as it was, and the copy is returned with the
// volumes replaced.
audio::Mix mixOf(const WindowSettings& s, audio::Mix mix) {
    for (const IntSetting& i : kInts) {
        if (!i.volume) continue;
        if (const auto g = groupOf(i.key)) mix.setGroup(*g, fraction(s.*i.member));
        else mix.setMaster(fraction(s.*i.member));
    }
    return mix;
}

// A key found in neither table, nor the quality's, writes nothing.
void saveWindowSetting(const WindowSettings& s, std::string_view key, SettingsStore& store) {
    for (const IntSetting& i : kInts) {
        if (i.key != key) continue;
        if (!i.volume) {
            store.setInt(key, s.*i.member);
            continue;
        }
        // Volumes are stored as fractions, 60 percent as 0.6.
        audio::storeVolume(store, groupOf(key), fraction(s.*i.member));
    }
    for (const FlagSetting& f : kFlags)
        if (f.key == key) store.setInt(key, s.*f.member ? 1 : 0);
    if (key == kQualityKey) store.setString(key, qualityName(s.quality));
}

}  // namespace bc

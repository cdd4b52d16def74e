/*
 * Maps the volume groups to and from their names and works out a sound's gain as a product of
 * volumes. A Mix starts from the groups' defaults, its setters clamp what they take in, and gain
 * multiplies the stored values with those the caller passes.
 */
#include "engine/audio/audio_mix.h"

#include <algorithm>
#include <cmath>

namespace bc::audio {

namespace {
// Indexed by the enum's value, so the order must follow VolumeGroup's.
constexpr std::array<const char*, kVolumeGroupCount> kNames = {"engine", "effects", "siren", "music", "ui"};
}

std::optional<VolumeGroup> parseVolumeGroup(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<VolumeGroup>(i);
    return std::nullopt;
}

const char* volumeGroupName(VolumeGroup g) { return kNames[static_cast<std::size_t>(g)]; }

std::string volumeGroupNames() {
    std::string s;
    for (const char* n : kNames) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

float defaultGroupVolume(VolumeGroup g) { return g == VolumeGroup::Music ? 0.6f : 1.0f; }

float fadeIn(VolumeGroup g, float seconds) {
    constexpr float kMusicFadeIn = 1.5f;
    // Music at 0.75 s gives 0.5, and 1 from 1.5 s on; a negative time gives 0.
    return g == VolumeGroup::Music ? clampVolume(seconds / kMusicFadeIn) : 1.0f;
}

float clampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

Mix::Mix() {
    for (std::size_t i = 0; i < kVolumeGroupCount; ++i) groups_[i] = defaultGroupVolume(static_cast<VolumeGroup>(i));
}

void Mix::setMaster(float v) { master_ = clampVolume(v); }

void Mix::setGroup(VolumeGroup g, float v) { groups_[static_cast<std::size_t>(g)] = clampVolume(v); }

float Mix::gain(VolumeGroup g, float sourceVolume, float gameVolume) const {
    // The source's own volume stands as the scene or the game set it, only not below 0.
    return master_ * group(g) * clampVolume(gameVolume) * std::max(0.0f, std::isnan(sourceVolume) ? 0.0f : sourceVolume);
}

}  // namespace bc::audio

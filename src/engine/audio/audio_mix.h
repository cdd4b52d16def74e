#pragma once
// How loud a sound plays: the player's master volume, times the volume of the sound's group,
// times the game's own volume (the one its sound switch sets to 0 or 1), times the source's
// own volume. Every volume is held to 0 .. 1.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace bc::audio {

enum class VolumeGroup { Engine, Effects, Siren, Music, Ui };
inline constexpr std::size_t kVolumeGroupCount = 5;

// "engine", "effects", "siren", "music" or "ui"; nothing for any other name.
std::optional<VolumeGroup> parseVolumeGroup(std::string_view name);
const char* volumeGroupName(VolumeGroup g);
// The names, comma-separated, for messages.
std::string volumeGroupNames();

// A group's volume before the player sets it: music sits under the rest.
float defaultGroupVolume(VolumeGroup g);

class Mix {
public:
    Mix();
    float master() const { return master_; }
    float group(VolumeGroup g) const { return groups_[static_cast<std::size_t>(g)]; }
    void setMaster(float v);
    void setGroup(VolumeGroup g, float v);

    // The gain of a source of `sourceVolume` in `g` while the game's volume is `gameVolume`.
    float gain(VolumeGroup g, float sourceVolume, float gameVolume) const;

private:
    float master_ = 1;
    std::array<float, kVolumeGroupCount> groups_{};
};

// How far a sound of the group has come in after `seconds` of playing, 0 .. 1: music comes in
// over a second and a half, so that it neither starts with a click nor all at once; the rest
// sound at once.
float fadeIn(VolumeGroup g, float seconds);

// A volume held to 0 .. 1; not a number counts as 0.
float clampVolume(float v);

}  // namespace bc::audio

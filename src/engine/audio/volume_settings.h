#pragma once
// The player's volumes in the settings store, each a number from 0 to 1 kept as text:
//   "MasterVolume", "EngineVolume", "EffectsVolume", "SirenVolume", "MusicVolume".
// The UI's own sounds have no stored volume; they follow the master.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_mix.h"
#include "platform/settings.h"

namespace bc::audio {

// The key of a group's volume, or of the master's for none; empty for a group that is not stored.
std::string volumeKey(std::optional<VolumeGroup> group);

// The mix the store holds. A value that is not a number from 0 to 1 leaves that volume at its
// default and adds a line to `warnings` naming the key and the value; the store is not written.
Mix readStoredMix(const SettingsStore& store, std::vector<std::string>& warnings);

// Keeps a volume (held to 0 .. 1) under its key; false for a group that is not stored.
bool storeVolume(SettingsStore& store, std::optional<VolumeGroup> group, float volume);

}  // namespace bc::audio

#pragma once
// Every sound of the game, generated in code: the scenes name clips, this library makes them.
//
//   engine_idle, engine_low, engine_high   engine loops; harmonic tones whose pitch the
//                                          AudioSource's pitch scales
//   crash, explosion                       one-shot noise bursts
//   nitro                                  boost hiss with a rising whine (loop)
//   gear_switch, click                     short clicks
//   siren                                  two-tone police siren (loop)
//   ground, skid                           rolling noise and tyre squeal (loops)
//   ui_press, ui_move                      the UI's press and focus-move sounds
//   music_menu, music_ride                 the music (loops; engine/audio/music.h)
//
// Unknown names, and names that are paths, are silent clips of length 0.
#include <string>
#include <string_view>
#include <vector>

namespace bc::audio {

inline constexpr int kSampleRate = 22050;

struct Clip {
    std::string name;
    std::vector<float> samples;  // mono, -1 .. 1, at kSampleRate
    bool loopable = false;       // ends where it starts, so that a loop has no click
    float fundamental = 0;       // Hz, for the tonal clips; 0 for noise
    float length() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

class ClipLibrary {
public:
    // The game's clips, generated on first use; the same samples on every run.
    static const ClipLibrary& instance();

    const Clip* find(std::string_view name) const;
    float length(std::string_view name) const;
    const std::vector<Clip>& clips() const { return clips_; }

private:
    ClipLibrary();
    std::vector<Clip> clips_;
};

}  // namespace bc::audio

#pragma once
// The music, made in code: a few bars of a chord progression played by pads, a bass and a soft
// lead, rendered round the loop (a note that rings past the end sounds on at the start), so
// that the loop's end runs into its start with no seam.
//   music_menu   8 bars in A minor at 84 beats a minute, calm
//   music_ride   8 bars in E minor at 120 beats a minute, with a pulse, kick and hats
#include "engine/audio/clip_library.h"

namespace bc::audio {

Clip menuMusic();
Clip rideMusic();

}  // namespace bc::audio

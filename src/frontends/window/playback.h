#pragma once
// Watching a recorded ride again in the window: its own engine on the recorded input, the same
// cameras, paused and played faster or slower by the player, whose driving does nothing here.
#include "frontends/run_observer.h"
#include "frontends/window/gl_renderer.h"
#include "frontends/window/sdl_window.h"
#include "frontends/window/ui_layer.h"
#include "frontends/window/window_runner.h"

namespace bc {

// Plays `ride` until the player leaves it (Esc) or closes the window; false for the latter.
bool playBack(const WindowOptions& options, SdlWindow& window, GlRenderer& renderer, UiLayer& ui, Playback& ride);

// The playback speeds, slowest first, and the one it starts at.
inline constexpr float kPlaybackSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
inline constexpr int kNormalSpeed = 2;

// How many recorded frames a shown frame runs at `speed`, with what is owed carried over.
int framesDue(float speed, float& owed);

}  // namespace bc

#pragma once
// The window settings a run starts with (the stored ones, the sound's volumes, the command
// line's choices over them), and the step that puts them into effect, at start and on each
// change on the settings screen.
#include <string>
#include <vector>

#include "frontends/window/gl_renderer.h"
#include "frontends/window/openal_audio.h"
#include "frontends/window/sdl_window.h"
#include "frontends/window/ui_layer.h"
#include "frontends/window/window_controls.h"
#include "frontends/window/window_runner.h"
#include "frontends/window/window_settings.h"
#include "frontends/window/window_view.h"
#include "platform/settings.h"

namespace bc {

// What the settings change.
struct SettingsTargets {
    SdlWindow& window;
    OpenAlAudio* sound;  // none when the run has no sound
    WindowControls& controls;
    UiLayer& ui;
    WindowView& view;
    GlRenderer& renderer;
};

// The player's volumes as the settings screen last stored them, into the sound's mix before the
// first scene plays; what was damaged, one line each.
std::vector<std::string> takeStoredVolumes(OpenAlAudio* sound, const SettingsStore& store);

// The stored settings (a damaged one told in `warnings`), the volumes of `sound`'s mix, and what
// the command line set for this run over them.
WindowSettings runSettings(const WindowOptions& o, const SettingsStore& store, const OpenAlAudio* sound,
                           std::vector<std::string>& warnings);

// Every setting of `s` in effect; the frame cap is read by the frame loop itself.
void applyWindowSettings(const WindowSettings& s, const SettingsTargets& t);

}  // namespace bc

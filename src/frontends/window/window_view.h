#pragma once
// What a frame shows: the scene, then the UI over it (the scene's canvases, the dashboard, the
// on-screen controls, the simulated ads, the help or a notice, the settings screen).
#include <optional>

#include "engine/ads/simulated_ads.h"
#include "frontends/window/frame_record.h"
#include "frontends/window/gl_renderer.h"
#include "frontends/window/scaled_frame.h"
#include "frontends/window/scene_bindings.h"
#include "frontends/window/settings_screen.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/sdl_window.h"
#include "frontends/window/ui_layer.h"
#include "frontends/window/window_controls.h"

namespace bc {

struct WindowView {
    GlRenderer& renderer;
    UiLayer& ui;
    const SceneBindings& scene;
    const SdlInput& input;
    const AdSimulation& ads;
    ScaledFrame& frame;
    SettingsScreen& settings;
    float sceneScale = 1;  // of the window's pixels the scene is drawn at, as the player chose

    // `work`: how far the scene's long work has come while it runs; the frame then shows that alone.
    void draw(const Engine& engine, const WindowControls& controls, const SdlWindow::Size& size, FrameRecord& record,
              std::optional<float> work = std::nullopt);
};

}  // namespace bc

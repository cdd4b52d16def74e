#pragma once
// What a frame shows: the scene, then the UI over it (the scene's canvases, the dashboard, the
// on-screen controls, the simulated ads, the help or a notice, the settings screen), drawn into
// the presenter's frame. In two halves, so that the caller can time them apart.
#include <optional>

#include "engine/ads/simulated_ads.h"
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
    WindowPresenter& presenter;
    float sceneScale = 1;  // of the window's pixels the scene is drawn at, as the player chose
    bool withScene = false;  // the submitted frame has a scene (else the loading bar alone)

    // Reads the scene of the frame to come and draws its shadows, ahead of its submit() (nothing
    // while `work` goes on); without `shadows`, submit() draws them.
    void prepare(const Engine& engine, const SdlWindow::Size& size, std::optional<float> work, bool shadows);
    // Starts the frame, hands the scene to OpenGL, sent on to be drawn, and lays out the UI over
    // it. `work`: how far the scene's long work has come while it runs; the frame then shows that
    // alone.
    void submit(const Engine& engine, const WindowControls& controls, const SdlWindow::Size& size,
                std::optional<float> work = std::nullopt);
    // Puts the submitted frame together: the scene's edges smoothed and brought to the window's
    // size, the UI over it; presenter.show() puts it on the screen.
    void present(const SdlWindow::Size& size);

    // Whether the scene is drawn into a frame of its own, at a share of the window's pixels.
    bool scaled() const { return ScaledFrame::scales(scale()); }

private:
    float scale() const;
};

}  // namespace bc

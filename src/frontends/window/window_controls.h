#pragma once
// What the player's keys, clicks and pads do beyond driving: the window's own keys (full screen,
// help, on-screen controls, outlines), keys and clicks that press the scene's buttons, and the
// focus that pauses play.
#include <set>
#include <string>
#include <vector>

#include "engine/ads/simulated_ads.h"
#include "frontends/window/scene_bindings.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/sdl_window.h"
#include "engine/core/engine_loop.h"

namespace bc {

class SettingsScreen;
class UiLayer;

class WindowControls {
public:
    WindowControls(EngineLoop& engine, SdlInput& input, SdlWindow& window, UiLayer& ui, const AdSimulation& ads,
                   const SceneBindings& scene, SettingsScreen& settings, bool touch);

    // Takes every waiting event and what the pads asked for, on a window of `size`.
    void poll(const SdlWindow::Size& size);

    bool running = true;
    bool focused = true;
    bool help = false;
    bool outline = false;
    bool touch = true;
    ObjectId pressedButton = 0;  // the button a click began on

private:
    void handle(const SDL_Event& e, const SdlWindow::Size& size);
    void key(const SDL_KeyboardEvent& k, const SdlWindow::Size& size);
    // While the settings screen is up it takes every event but the window's own.
    void settingsEvent(const SDL_Event& e);
    // Keys held as the screen opens or closes are let go: their releases go elsewhere.
    void releaseKeys();
    // A key that stands for buttons clicks the one it finds, when a click would land.
    bool pressFor(const std::vector<std::string>& ops, const SdlWindow::Size& size);
    // What the camera key does: the scene's camera button if one is shown, else the game's camera
    // operation.
    void changeCamera(const SdlWindow::Size& size);
    bool adShown() const;

    EngineLoop& engine_;
    SdlInput& input_;
    SdlWindow& window_;
    UiLayer& ui_;
    const AdSimulation& ads_;
    const SceneBindings& scene_;
    const ButtonKeys& keys_;  // the scene buttons the keys stand for
    SettingsScreen& settings_;
    bool settingsShown_ = false;
    std::set<int> downThisFrame_;     // keys that went down in this frame's events
    std::vector<SDL_Event> heldBack_; // their releases, for the next frame
};

}  // namespace bc

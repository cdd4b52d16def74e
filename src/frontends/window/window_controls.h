#pragma once
// What the player's keys, clicks and pads do beyond driving: the window's own keys (full screen,
// help, on-screen controls, outlines), keys and clicks that press the scene's buttons, the focus
// that keys and pads move over the menus, the question before quitting, the settings screen,
// and the focus that pauses play.
#include <functional>
#include <string>
#include <vector>

#include "engine/ads/simulated_ads.h"
#include "engine/core/engine_loop.h"
#include "frontends/window/menu_input.h"
#include "frontends/window/press_queue.h"
#include "frontends/window/quit_prompt.h"
#include "frontends/window/scene_bindings.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/sdl_window.h"
#include "frontends/window/ui_sound.h"

namespace bc {

class SettingsScreen;
class UiLayer;

class WindowControls {
public:
    WindowControls(EngineLoop& engine, SdlInput& input, SdlWindow& window, UiLayer& ui, const AdSimulation& ads,
                   const SceneBindings& scene, SettingsScreen& settings, bool touch);

    // While the scene has not started: its buttons wait, only closing and focus are taken.
    void pollClosingAndFocus();
    // Takes every waiting event and what the pads asked for, on a window of `size`, `dt` real
    // seconds after the last call.
    void poll(const SdlWindow::Size& size, float dt);

    // The button the menus' focus is on, while it is shown; 0 for none.
    ObjectId shownFocus() const { return focusShown ? focusedButton : 0; }

    bool running = true;
    bool focused = true;  // the window has the system's focus
    bool help = false;
    bool outline = false;
    bool touch = true;
    ObjectId pressedButton = 0;  // the button a click began on
    ObjectId focusedButton = 0;  // where keys and pads are on the menus
    bool focusShown = true;      // drawn until the mouse moves, and again from a key or pad on
    bool padLastUsed = false;    // the last press came from a game controller (else keys or a mouse)
    QuitPrompt quitPrompt;
    UiSoundHook uiSound;         // heard on each focus move and each press of a scene button
    std::function<void(const UIButton&)> onPress;  // told of each scene button the player presses

private:
    void handle(const SDL_Event& e, const SdlWindow::Size& size);
    void key(const SDL_KeyboardEvent& k, const SdlWindow::Size& size);
    // While the settings screen is up it takes every event but the window's own.
    void settingsEvent(const SDL_Event& e);
    void noteDevice(const SDL_Event& e);
    // Keys held as the screen opens or closes are let go: their releases go elsewhere.
    void releaseKeys();
    // A key that stands for buttons clicks the one it finds, when a click would land; `heard`
    // false presses it without the press sound (the window's own pause on losing the focus).
    bool pressFor(const std::vector<std::string>& ops, const SdlWindow::Size& size, bool heard = true);
    // What the camera key does: the scene's camera button if one is shown, else the game's camera
    // operation.
    void changeCamera(const SdlWindow::Size& size);
    bool adShown() const;
    // Arrows, the d-pad and the stick steer the bike and Space and A brake it: the menus' keys
    // rest.
    bool riding() const;
    // Keeps the focus on a button keys can reach, the front panel's first when it has left it.
    void keepFocus(const SdlWindow::Size& size);
    void command(MenuCommand c, const SdlWindow::Size& size);
    // Esc or a pad's B: one level back, a ride paused, or the question before quitting.
    void back(bool fromPad, const SdlWindow::Size& size);
    void press(UIButton& b, UiSound sound);
    void playUiSound(UiSound sound) const;

    EngineLoop& engine_;
    SdlInput& input_;
    SdlWindow& window_;
    UiLayer& ui_;
    const AdSimulation& ads_;
    const SceneBindings& scene_;
    const ButtonKeys& keys_;  // the scene buttons the keys stand for
    SettingsScreen& settings_;
    bool settingsShown_ = false;
    PressQueue presses_;  // keys and buttons on their way, one press a frame to the settings screen
    MenuInput menu_;
    bool pointerEntered_ = false;
};

}  // namespace bc

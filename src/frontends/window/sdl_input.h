#pragma once
// The touch controls on a desktop or a phone: the keyboard, game controllers and on-screen
// controls under several fingers at once, merged into the names the game reads.
#include <SDL.h>

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "frontends/window/key_axis.h"
#include "engine/headless/scripted_input.h"
#include "engine/render/ui_layout.h"
#include "platform/front_end.h"
#include "platform/input.h"

namespace bc {

class Engine;

// What a pad's buttons ask of the scene beyond driving.
enum class PadRequest { ChangeCamera, PauseOrResume };

class SdlInput : public TouchControls {
public:
    // `onScreen` and `bindings`: the on-screen controls and the keys and controller parts the
    // game gives. Throws std::invalid_argument for a controller part of no known name.
    explicit SdlInput(std::span<const TouchControl> onScreen = {}, InputBindings bindings = {});
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    float axis(std::string_view name) const override;
    bool buttonHeld(std::string_view name) const override;
    bool keyHeld(int keyCode) const override;
    bool keyDown(int keyCode) const override;

    // Feeds one SDL event; returns true when it was a touch on an on-screen control.
    bool handle(const SDL_Event& e, int windowW, int windowH);
    // After each frame: presses last one frame.
    void endFrame();
    // Calls the game's handler for each on-screen control pressed and let go since the last
    // call (what mode touch reads).
    void runHandlers(Engine& engine, const std::function<void(Engine&, const TouchControl&, bool)>& press);
    // What the pad asked for since the last call, taken once.
    std::vector<PadRequest> takeRequests();
    // Once a frame, by the frame's time: the keyboard axes move towards the keys held.
    void advanceKeys(float dt);

    std::span<const TouchControl> onScreenControls() const { return controls_; }
    // Whether on-screen controls are shown and take touches.
    void setOnScreenVisible(bool on) { onScreen_ = on; }
    bool onScreenVisible() const { return onScreen_; }
    // Shown now: on-screen controls are on and the control's scene object, if it names one,
    // is active.
    bool controlShown(const Engine& engine, const TouchControl& c) const;
    // The scene has a place for the driving controls now, shown or not: the player is riding.
    bool drivingControlsUp(const Engine& engine) const;
    // Held now, for drawing it pressed.
    bool controlHeld(const TouchControl& c) const;
    // Where a control sits on a screen of this size.
    static ui::Rect controlRect(const TouchControl& c, float w, float h);
    void setEngine(const Engine* engine) { engine_ = engine; }

    // Input set by code (an input script, the autopilot), merged with the player's.
    ScriptedInput& scripted() { return scripted_; }

    // The game's key code of an SDL key: letters and digits as their characters, the
    // arrows, shifts and page keys as the engine's codes; 0 for keys the game has no code for.
    static int keyCodeOf(SDL_Keycode k);

private:
    void down(const TouchControl& c);
    void up(const TouchControl& c);
    const TouchControl* controlAt(float px, float py, int windowW, int windowH) const;
    void openControllers();
    int padButtonKey(Uint8 button) const;  // 0: none

    std::span<const TouchControl> controls_;
    std::set<int> keysHeld_, keysDown_;
    // Fingers (and the mouse as finger -1) on on-screen controls.
    std::map<long long, const TouchControl*> fingers_;
    std::vector<SDL_GameController*> pads_;
    std::vector<std::pair<const TouchControl*, bool>> pendingHandlers_;
    std::vector<PadRequest> requests_;
    InputBindings bindings_;
    // Keyboard axes ramp; pad sticks, on-screen axes and scripts stay direct.
    std::vector<std::pair<const AxisKeys*, KeyAxis>> keyAxes_;
    std::vector<std::pair<SDL_GameControllerButton, int>> padButtons_;
    std::vector<std::pair<const PadAxis*, SDL_GameControllerAxis>> padAxes_;
    const Engine* engine_ = nullptr;
    ScriptedInput scripted_;
    bool onScreen_ = false;
};

}  // namespace bc

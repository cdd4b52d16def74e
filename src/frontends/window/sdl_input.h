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

#include "frontends/window/bound_actions.h"
#include "frontends/window/key_axis.h"
#include "engine/headless/scripted_input.h"
#include "engine/render/ui_layout.h"
#include "platform/front_end.h"
#include "platform/input.h"

namespace bc {

class Engine;

// What the bound keys and buttons ask of the scene beyond driving.
enum class InputRequest { ChangeCamera, PauseOrResume, Settings };

class SdlInput : public TouchControls {
public:
    // `onScreen` and `table`: the on-screen controls and the actions the game gives, bound to
    // the table's defaults. Throws std::invalid_argument for a controller input of no known name.
    explicit SdlInput(std::span<const TouchControl> onScreen = {}, std::vector<Binding> table = {});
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
    const std::vector<Binding>& table() const { return table_; }
    const std::vector<BoundAction>& bound() const { return bound_; }
    // The player's keys and controller inputs, one entry per row of the table; what is held
    // now is let go.
    void rebind(std::vector<BoundAction> bound);

    // What the bindings asked for since the last call, taken once.
    std::vector<InputRequest> takeRequests();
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

private:
    void down(const TouchControl& c);
    void up(const TouchControl& c);
    const TouchControl* controlAt(float px, float py, int windowW, int windowH) const;
    void openControllers();
    // How far action `i` is pressed now, 0 .. 1, by any of its keys and controller inputs.
    float pressed(std::size_t i) const;
    // Action `i` went down: its key's press and its request.
    void actionDown(std::size_t i);

    std::span<const TouchControl> controls_;
    std::set<int> scancodesHeld_, padButtonsHeld_, keysDown_;
    // Fingers (and the mouse as finger -1) on on-screen controls.
    std::map<long long, const TouchControl*> fingers_;
    std::vector<SDL_GameController*> pads_;
    std::vector<std::pair<const TouchControl*, bool>> pendingHandlers_;
    std::vector<InputRequest> requests_;
    std::vector<Binding> table_;
    std::vector<BoundAction> bound_;
    // Keyboard axes ramp, one per axis name; pad sticks, on-screen axes and scripts stay direct.
    std::vector<std::pair<std::string_view, KeyAxis>> keyAxes_;
    const Engine* engine_ = nullptr;
    ScriptedInput scripted_;
    bool onScreen_ = false;
};

}  // namespace bc

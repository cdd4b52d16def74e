#pragma once
// The touch controls on a desktop or a phone: the keyboard, game controllers and on-screen
// controls under several fingers at once, merged into the names the game reads.
#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/window/touch_layout_table.h"
#include "platform/input.h"

namespace bc {

class Engine;

class SdlInput : public TouchControls {
public:
    SdlInput();
    ~SdlInput() override;

    float axis(std::string_view name) const override;
    bool buttonHeld(std::string_view name) const override;
    bool keyHeld(int keyCode) const override;
    bool keyDown(int keyCode) const override;

    // Feeds one SDL event; returns true when it was a touch on an on-screen control.
    bool handle(const SDL_Event& e, int windowW, int windowH);
    // After each frame: presses last one frame.
    void endFrame();
    // Runs the on-screen operations (camera, pause) pressed since the last call.
    void runOperations(Engine& engine);

    // Whether on-screen controls are shown and take touches, and which of them.
    void setOnScreenVisible(bool on) { onScreen_ = on; }
    bool onScreenVisible() const { return onScreen_; }
    void setHiddenOperations(std::set<std::string> ops) { hiddenOps_ = std::move(ops); }
    bool controlShown(const OnScreenControl& c) const;
    // The controls held now, for drawing them pressed.
    bool controlHeld(const OnScreenControl& c) const;

    // The game's key code of an SDL key: letters and digits as their characters, the
    // arrows, shifts and page keys as the engine's codes; 0 for keys the game has no code for.
    static int keyCodeOf(SDL_Keycode k);

private:
    void press(const OnScreenControl& c);
    const OnScreenControl* controlAt(float px, float py, int windowW, int windowH) const;
    void openControllers();

    std::set<int> keysHeld_, keysDown_;
    // Fingers (and the mouse as finger -1) on on-screen controls.
    std::map<long long, const OnScreenControl*> fingers_;
    std::vector<SDL_GameController*> pads_;
    std::vector<std::string> pendingOps_;
    std::set<std::string> hiddenOps_;
    bool onScreen_ = false;
};

}  // namespace bc

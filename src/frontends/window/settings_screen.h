#pragma once
// The settings screen, drawn by the window over whatever the scene shows: volumes, window mode,
// resolution scale, frame cap and vsync, graphics quality, on-screen controls, the game's store
// switches, text size, and the bindings of every action with their conflicts and a reset to
// the defaults. Keys, a controller or the mouse work it: Up and Down move, Left and Right
// change the value, Enter or Space chooses, Esc goes back (and cancels a rebinding).
#include <SDL.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/window/bound_actions.h"
#include "frontends/window/window_settings.h"
#include "platform/front_end.h"
#include "platform/settings.h"

namespace bc {

class SettingsScreen {
public:
    struct Hooks {
        std::function<void(std::string_view key)> changed;  // one of the window settings, by key
        std::function<void()> rebound;                      // the bindings
    };
    SettingsScreen(WindowSettings& settings, std::span<const Binding> table, std::vector<BoundAction>& bound,
                   std::span<const StoreSwitch> switches, SettingsStore& store, Hooks hooks);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void open();
    void close();
    bool isOpen() const { return open_; }
    // The next key (or, for `pad`, controller input) pressed goes to slot 0 or 1 of action `row`.
    void startRebinding(std::size_t row, int slot, bool pad);
    // Waiting for the key or controller input of a rebinding.
    bool capturing() const { return capture_.has_value(); }

    // Flips an on-off setting from elsewhere (the full-screen key), as the screen would.
    void toggle(std::string_view flagKey);

    // Takes the events it uses while open: a rebinding's key or controller input, Esc. True when
    // it took the event, which then goes nowhere else.
    bool handle(const SDL_Event& e);
    // Inside the UI layer's frame, on a screen of w x h pixels; the help names the controller's
    // buttons when `padNames`, else the keys.
    void draw(int w, int h, bool padNames);

private:
    struct Capture {
        std::size_t row;
        int slot;
        bool pad;
    };
    void intRow(const char* label, std::string_view key, int step, const char* unit);
    void flagRow(const char* label, std::string_view key);
    // A row whose value steps through `count` choices; true when it stepped.
    bool choiceRow(const char* label, int& index, int count, const std::function<std::string(int)>& name);
    void switchRow(const StoreSwitch& s);
    void bindingRows();
    void set(std::string_view key);
    void rebind(std::size_t row, int slot, bool pad, int scancode, const PadInput& input);
    void resetBindings();

    WindowSettings& settings_;
    std::span<const Binding> table_;
    std::vector<BoundAction>& bound_;
    std::span<const StoreSwitch> switches_;
    SettingsStore& store_;
    Hooks hooks_;
    bool open_ = false, justOpened_ = false;
    std::optional<Capture> capture_;
};

// The screen's help lines: how to move and change, and how to rebind, in the names of the
// controller's buttons when `padNames`, else of the keys.
std::string settingsHelp(bool padNames);
std::string rebindingHelp(bool padNames);

}  // namespace bc

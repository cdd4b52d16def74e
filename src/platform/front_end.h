#pragma once
// What the game hands a front end, so that the front end names nothing of the game: the
// on-screen controls, how keys and controllers feed the input, the scene buttons its keys stand
// for, the rows of its help page, and the operations it asks of the game (the camera, whether a
// round is on, the dashboard, the handlers of the on-screen controls). Any operation may be left
// empty.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace bc {

class Engine;

enum class TouchInput { None, Axis, Button, Key };
enum class HandlerArg { None, Float, Flag };

// One on-screen control: where it sits, what the touch controls report while it is held, and
// the handler the game calls on its press and release.
struct TouchControl {
    std::string_view id;
    std::string_view label;
    // What the touch controls report while the control is held.
    TouchInput input = TouchInput::None;
    std::string_view name;  // axis or button
    int key = 0;
    float axisValue = 0;
    // The handler called on press (with pressValue) and on release (with releaseValue);
    // one without an argument is called on press only.
    std::string_view handler;
    HandlerArg arg = HandlerArg::None;
    float pressValue = 0, releaseValue = 0;
    // Shown only while this scene object is active, when the scene has it ("" always shown).
    std::string_view visibleWith;
    // In units of a 1280 x 720 screen: the centre's offset from the anchor, towards the
    // middle of the screen, and the size.
    std::string_view anchor;
    float x = 0, y = 0, width = 0, height = 0;
};

// What the dashboard shows.
struct Dashboard {
    float speed = 0;       // the bike's speed unit
    std::string gear;      // "R", "N" or the forward gear's number
    float rpm = 0;
    float boost = 100;     // boost reserve, 0 .. 100
    bool automatic = true;
};

// Keys by their place on the keyboard, whatever its layout: USB HID usage ids, the numbers
// keyboards report and SDL's scancodes.
namespace scancodes {
inline constexpr int A = 4, C = 6, D = 7, O = 18, P = 19, S = 22, W = 26;
inline constexpr int Return = 40, Escape = 41, Space = 44;
inline constexpr int PageUp = 75, PageDown = 78, Right = 79, Left = 80, Down = 81, Up = 82;
inline constexpr int LeftShift = 225, RightShift = 229;
}  // namespace scancodes

// What the front end does itself for an action, beyond feeding the touch controls' names.
enum class FrontEndAction { None, Pause, Camera };

// One action the player can bind: what it feeds while held, its default keys by place and its
// default controller inputs. A controller input is a button by the name controllers commonly
// give it ("a", "leftshoulder") or one half of an axis, signed ("+righttrigger", "-leftx").
struct Binding {
    std::string_view id;     // stable: the settings store keeps rebindings under it
    std::string_view label;
    std::string_view axis;   // held, it moves this axis towards `axisEnd` (-1 or 1)
    float axisEnd = 0;
    std::string_view button; // held, it holds this button
    int key = 0;             // held, it holds this key code (platform/input.h)
    FrontEndAction action = FrontEndAction::None;
    std::array<int, 2> keys{};               // scancodes; 0 for none
    std::array<std::string_view, 2> pad{};   // empty for none
    std::vector<std::string_view> controls;  // its on-screen controls, by id, for the help page
};

// A switch of the settings store that the settings screen offers: `onValue` while on.
struct StoreSwitch {
    std::string_view label;
    std::string_view key;
    int onValue = 1, offValue = 0;
};

// Keys that stand for scene buttons: a key clicks the first shown button whose click runs one
// of its operations, and does nothing while no such button is shown and can be clicked.
struct ButtonKeys {
    std::vector<std::string> pause;      // P and a pad's Start
    std::vector<std::string> escape;     // Esc, when the front panel has no way back
    std::vector<std::string> focusLoss;  // the window losing focus
    std::vector<std::string> camera;     // C and a pad's Y
    std::vector<std::string> settings;   // F10 and a pad's Back
};

// A row of the help page: what it does, its keys and pad buttons, and its on-screen controls by
// id (or `onScreen` when it has none of those).
struct HelpRow {
    std::string action, keyboard, pad;
    std::vector<std::string_view> controls;
    std::string onScreen;
};

// Copies share what the operations found in the scene.
struct FrontEndControls {
    std::span<const TouchControl> onScreen;
    // Every action a key or a controller can be bound to, in the order the help page and the
    // settings screen list them.
    std::vector<Binding> bindings;
    std::vector<StoreSwitch> switches;
    ButtonKeys buttonKeys;
    std::vector<HelpRow> help;

    // Run once each scene has loaded: each part of the game finds there what its operations
    // below work on, so that no operation searches the scene.
    std::vector<std::function<void(const Engine&)>> sceneLoaded;
    // A round is on: it pauses itself when the window loses focus, and Esc does not quit.
    std::function<bool(const Engine&)> inPlay;
    // The camera key when no camera button is shown.
    std::function<void(Engine&)> changeCamera;
    // There is a rider to steer: the on-screen driving controls may show.
    std::function<bool(const Engine&)> driving;
    // The dashboard to draw; null for none.
    std::function<const Dashboard*(const Engine&)> dashboard;
    // The handler of an on-screen control pressed (down) or let go.
    std::function<void(Engine&, const TouchControl&, bool down)> pressControl;
    // The player asked for the front end's settings screen since the last call; taken once.
    std::function<bool(const Engine&)> takeSettingsRequest;
};

}  // namespace bc

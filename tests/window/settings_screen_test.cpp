// The settings screen's rebinding, without a window: the next key by its place or the next
// controller input goes to the slot and into the store; Esc cancels, Backspace clears, the
// function keys stay the window's; Esc and a pad's B close the screen.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "engine/headless/memory_settings.h"
#include "frontends/window/settings_screen.h"
#include "window/sdl_events.h"

namespace bc {
namespace {

// The printed symbol stays SDLK_UNKNOWN, so these tests pass only when the screen goes by the
// scancode.
SDL_Event keyDown(SDL_Scancode place) { return test::keyAt(SDL_KEYDOWN, place); }
SDL_Event padButton(SDL_GameControllerButton b) { return test::padButton(SDL_CONTROLLERBUTTONDOWN, b); }
using test::stick;

// The order of the members matters: bound is made from table, and screen is constructed last from
// the members above it. The callback captures this, so a Screen has to stay where it was built and
// must not be copied or moved.
struct Screen {
    std::vector<Binding> table = gameEntry().controls.bindings;
    std::vector<BoundAction> bound = defaultBindings(table);
    WindowSettings settings;
    MemorySettings store;
    // Counts the calls of the rebinding callback: one is expected for a changed slot, none for a
    // cancelled or still waiting one.
    int rebound = 0;
    SettingsScreen screen{settings, table, bound, {}, store, {{}, [this] { ++rebound; }}};

    // Finds an action by its id, so the tests don't depend on the table's order. An unknown id
    // gives table.size(), which is no valid row, so callers must pass an id the table holds.
    std::size_t row(std::string_view id) const {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].id == id) return i;
        return table.size();
    }
};

TEST(SettingsScreen, TheNextKeyOrControllerInputGoesToTheSlotAndTheStore) {
    struct Case {
        const char* name;
        bool pad;
        std::vector<SDL_Event> events;
        int key;              // the slot's key after, for a key slot
        const char* padText;  // the slot's controller input after, for a pad slot
        bool stillWaiting;
    };
    // Rows that leave the slot alone expect boost's defaults, SDL_SCANCODE_LSHIFT and "x". The
    // stick rows lie on either side of what counts as a push: -0.92f is sent as -30145 and taken
    // as "-righty", while -0.3f is sent as -9830 and leaves the screen waiting.
    const Case cases[] = {
        {"a key by its place", false, {keyDown(SDL_SCANCODE_I)}, SDL_SCANCODE_I, "", false},
        {"Esc cancels", false, {keyDown(SDL_SCANCODE_ESCAPE)}, SDL_SCANCODE_LSHIFT, "", false},
        {"Backspace clears", false, {keyDown(SDL_SCANCODE_BACKSPACE)}, 0, "", false},
        {"a function key is the window's", false, {keyDown(SDL_SCANCODE_F11)}, SDL_SCANCODE_LSHIFT, "", true},
        {"a controller button is no key", false, {padButton(SDL_CONTROLLER_BUTTON_Y)}, SDL_SCANCODE_LSHIFT, "", true},
        {"a controller button", true, {padButton(SDL_CONTROLLER_BUTTON_Y)}, 0, "y", false},
        {"a stick pushed up", true, {stick(SDL_CONTROLLER_AXIS_RIGHTY, -0.92f)}, 0, "-righty", false},
        {"a stick barely moved", true, {stick(SDL_CONTROLLER_AXIS_RIGHTY, -0.3f)}, 0, "x", true},
        {"a trigger", true, {stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.98f)}, 0, "+lefttrigger", false},
        {"Back cancels", true, {padButton(SDL_CONTROLLER_BUTTON_BACK)}, 0, "x", false},
        {"Esc cancels a pad slot", true, {keyDown(SDL_SCANCODE_ESCAPE)}, 0, "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Screen for each case starts the callback count at 0 and the store empty, which the
        // checks below rely on.
        Screen s;
        const std::size_t boost = s.row("boost");
        s.screen.open();
        s.screen.startRebinding(boost, 0, c.pad);
        // Input that leaves the slot waiting, such as F11 or a barely moved stick, must be
        // reported as taken too.
        for (const SDL_Event& e : c.events) EXPECT_TRUE(s.screen.handle(e)) << "taken while waiting";
        EXPECT_EQ(s.screen.capturing(), c.stillWaiting);
        EXPECT_TRUE(s.screen.isOpen());
        if (c.pad) EXPECT_EQ(padInputText(s.bound[boost].pad[0]), c.padText);
        else EXPECT_EQ(s.bound[boost].keys[0], c.key);
        // Worked out from the slot itself: Backspace leaves key 0, which differs from the default,
        // so one callback and a stored entry are expected; Esc leaves the default, so neither is.
        const bool changed = c.pad ? padInputText(s.bound[boost].pad[0]) != "x" : s.bound[boost].keys[0] != SDL_SCANCODE_LSHIFT;
        EXPECT_EQ(s.rebound, changed ? 1 : 0);
        // Key1 is checked for pad slots as well, so a new controller input must also write the
        // action's key entry.
        EXPECT_EQ(s.store.hasKey("Binding.boost.Key1"), changed) << "written only when changed";
        if (changed) {
            std::vector<std::string> warnings;
            EXPECT_EQ(loadBindings(s.table, s.store, warnings)[boost], s.bound[boost]) << "the store holds the new slot";
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST(SettingsScreen, EscAndAPadsBCloseItAndNothingElseIsTaken) {
    Screen s;
    EXPECT_FALSE(s.screen.handle(keyDown(SDL_SCANCODE_ESCAPE))) << "closed, it takes nothing";
    s.screen.startRebinding(0, 0, false);
    EXPECT_FALSE(s.screen.capturing()) << "no rebinding while closed";
    // Each pass opens the screen again, because the one before ended with it closed.
    for (const SDL_Event& back : {keyDown(SDL_SCANCODE_ESCAPE), padButton(SDL_CONTROLLER_BUTTON_B)}) {
        s.screen.open();
        EXPECT_FALSE(s.screen.handle(keyDown(SDL_SCANCODE_DOWN))) << "its UI moves on the arrows";
        EXPECT_TRUE(s.screen.handle(back));
        EXPECT_FALSE(s.screen.isOpen());
    }
    // The loop left the screen closed, so this also shows that toggle works without opening it.
    s.screen.toggle("FullScreen");
    EXPECT_TRUE(s.settings.fullscreen);
    EXPECT_EQ(s.store.getInt("FullScreen"), 1) << "the full-screen key's choice is kept";
}

// The help lines name what the player last used: the keys, or the controller's buttons.
TEST(SettingsScreen, TheHelpNamesTheKeysOrTheControllersButtons) {
    // These two lines are matched to the letter, spaces included; the rebinding help below is
    // matched only by fragments.
    EXPECT_EQ(settingsHelp(false), "Up, Down: move   Left, Right: change   Return: choose   Escape: back");
    EXPECT_EQ(settingsHelp(true), "D-pad up, D-pad down: move   D-pad left, D-pad right: change   A: choose   B: back");
    EXPECT_NE(rebindingHelp(false).find("Return on a slot"), std::string::npos) << rebindingHelp(false);
    EXPECT_NE(rebindingHelp(false).find("Backspace clears a key"), std::string::npos);
    EXPECT_NE(rebindingHelp(true).find("A on a slot"), std::string::npos) << rebindingHelp(true);
    EXPECT_EQ(rebindingHelp(true).find("Backspace"), std::string::npos) << "a controller player has no Backspace";
}

}  // namespace
}  // namespace bc

// Taps quicker than the frames: the settings screen's UI is handed one press every other frame,
// in order, so that five taps of Left in one slow frame step a slider five times, from keys and
// from a controller's d-pad alike.
#include <gtest/gtest.h>

#include "frontends/window/press_queue.h"
#include "window/sdl_events.h"

namespace bc {
namespace {

using test::keyAt;
using test::padButton;

// Per frame, the key or button that went down in it (as the UI reads a press); 0 for none.
std::vector<int> pressesByFrame(PressQueue& q, int frames) {
    std::vector<int> out;
    for (int f = 0; f < frames; ++f) {
        int pressed = 0;
        for (const SDL_Event& e : q.takeFrame()) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat) pressed = e.key.keysym.scancode;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) pressed = 1000 + e.cbutton.button;
        }
        out.push_back(pressed);
    }
    return out;
}

TEST(PressQueue, EveryTapWithinOneFrameReachesTheUiInItsOwnFrame) {
    PressQueue q;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(q.push(keyAt(SDL_KEYDOWN, SDL_SCANCODE_LEFT)));
        EXPECT_TRUE(q.push(keyAt(SDL_KEYUP, SDL_SCANCODE_LEFT)));
    }
    q.push(keyAt(SDL_KEYDOWN, SDL_SCANCODE_DOWN));
    q.push(keyAt(SDL_KEYUP, SDL_SCANCODE_DOWN));
    const int l = SDL_SCANCODE_LEFT, d = SDL_SCANCODE_DOWN;
    // A frame without a press after each press, where its release goes.
    EXPECT_EQ(pressesByFrame(q, 13), (std::vector<int>{l, 0, l, 0, l, 0, l, 0, l, 0, d, 0, 0}));
    EXPECT_TRUE(q.empty()) << "the last release follows in the frame after its press";
}

TEST(PressQueue, AControllerTapIsDownForTheUiInItsFrameAndUpAfter) {
    PressQueue q;
    for (int i = 0; i < 3; ++i) {
        q.push(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
        q.push(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    }
    q.push(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    std::vector<bool> leftHeld, aHeld;
    for (int f = 0; f < 7; ++f) {
        q.takeFrame();
        leftHeld.push_back(q.padHeld()[SDL_CONTROLLER_BUTTON_DPAD_LEFT]);
        aHeld.push_back(q.padHeld()[SDL_CONTROLLER_BUTTON_A]);
    }
    // Up for a frame between two presses: the UI sees each press as a new one.
    EXPECT_EQ(leftHeld, (std::vector<bool>{true, false, true, false, true, false, false}));
    EXPECT_EQ(aHeld, (std::vector<bool>{false, false, false, false, false, false, true})) << "a held button stays held";
    q.releasePad();
    EXPECT_FALSE(q.padHeld()[SDL_CONTROLLER_BUTTON_A]) << "a controller gone holds nothing";
}

TEST(PressQueue, HeldKeysRepeatWithoutWaitingAndOtherEventsAreNotQueued) {
    PressQueue q;
    SDL_Event repeat = keyAt(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    repeat.key.repeat = 1;
    q.push(keyAt(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
    q.push(repeat);
    q.push(repeat);
    q.push(keyAt(SDL_KEYDOWN, SDL_SCANCODE_UP));
    EXPECT_EQ(q.takeFrame().size(), 1u);
    EXPECT_EQ(q.takeFrame().size(), 2u) << "the repeats are no presses of their own";
    EXPECT_EQ(q.takeFrame().size(), 1u);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(q.push(motion));
    q.push(keyAt(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    q.push(keyAt(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
    EXPECT_EQ(q.takeAll().size(), 2u) << "the menus read every press at once";
    EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace bc

// The window's keyboard and pad, without a window: keys ramp the axes, a pad's Start asks
// for the pause or the resume alike, scripts and the autopilot stay direct.
#include <gtest/gtest.h>

#include <vector>

#include "app/register_all.h"
#include "frontends/window/key_axis.h"
#include "frontends/window/sdl_input.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The keys and controller parts the game hands the window.
InputBindings gameBindings() { return gameEntry().controls.bindings; }

// Keys held for a while: which ends, and for how many frames.
struct Hold {
    bool negative, positive;
    int frames;
};

float after(const std::vector<Hold>& holds, KeyAxisRates rates = kKeyAxisRates) {
    KeyAxis a(rates);
    for (const Hold& h : holds)
        for (int i = 0; i < h.frames; ++i) a.advance(h.negative, h.positive, kFrame);
    return a.value();
}

// Frames until the axis reaches `target` from where the holds left it, holding `next`.
int framesTo(float target, const std::vector<Hold>& holds, Hold next) {
    KeyAxis a;
    for (const Hold& h : holds)
        for (int i = 0; i < h.frames; ++i) a.advance(h.negative, h.positive, kFrame);
    for (int n = 1; n < 600; ++n) {
        a.advance(next.negative, next.positive, kFrame);
        if (a.value() == target) return n;
    }
    return -1;
}

TEST(KeyAxis, RisesAndSettlesOverAQuarterSecondAndSnapsThroughZero) {
    struct Case {
        const char* name;
        std::vector<Hold> holds;
        float value;
    };
    const Case cases[] = {
        {"nothing held", {{false, false, 30}}, 0},
        {"one frame of the right key", {{false, true, 1}}, 4 * kFrame},
        {"half the rise", {{false, true, 7}}, 7 * 4 * kFrame},
        {"the left key alone", {{true, false, 60}}, -1},
        {"let go half way back", {{false, true, 30}, {false, false, 7}}, 1 - 7 * 4 * kFrame},
        {"back at centre", {{false, true, 30}, {false, false, 30}}, 0},
        // Reversing starts from centre, not from the far end.
        {"the other key takes over", {{false, true, 30}, {true, false, 1}}, -4 * kFrame},
        {"both held settle to centre", {{false, true, 30}, {true, true, 7}}, 1 - 7 * 4 * kFrame},
        {"both held from the start", {{true, true, 30}}, 0},
    };
    for (const Case& k : cases) EXPECT_NEAR(after(k.holds), k.value, 1e-5f) << k.name;

    // Full throw and return each take between 0.2 and 0.3 s.
    const int rise = framesTo(1, {}, {false, true, 0});
    const int settle = framesTo(0, {{false, true, 30}}, {false, false, 0});
    for (int frames : {rise, settle}) {
        EXPECT_GE(frames * kFrame, 0.2f);
        EXPECT_LE(frames * kFrame, 0.3f);
    }
    KeyAxis a;
    a.advance(false, true, 0);
    a.advance(false, true, -1);
    EXPECT_EQ(a.value(), 0) << "no time, no movement";
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event padButton(Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = b;
    return e;
}

// The arrows and WASD of both axes move by the one table; scripts stay direct.
TEST(SdlInput, KeyboardAxesRampAlikeAndScriptedAxesStayDirect) {
    struct Case {
        SDL_Keycode key;
        const char* axis;
        float sign;
    };
    const Case cases[] = {
        {SDLK_RIGHT, "Horizontal", 1}, {SDLK_d, "Horizontal", 1}, {SDLK_LEFT, "Horizontal", -1}, {SDLK_a, "Horizontal", -1},
        {SDLK_UP, "Vertical", 1},      {SDLK_w, "Vertical", 1},   {SDLK_DOWN, "Vertical", -1},   {SDLK_s, "Vertical", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(k.key)) + " on " + k.axis);
        SdlInput in({}, gameBindings());
        KeyAxis reference;
        in.handle(key(SDL_KEYDOWN, k.key), 1280, 720);
        EXPECT_EQ(in.axis(k.axis), 0) << "nothing before the frame's advance";
        for (int i = 0; i < 20; ++i) {
            in.advanceKeys(kFrame);
            reference.advance(k.sign < 0, k.sign > 0, kFrame);
            ASSERT_FLOAT_EQ(in.axis(k.axis), reference.value()) << "frame " << i;
        }
        in.handle(key(SDL_KEYUP, k.key), 1280, 720);
        in.advanceKeys(kFrame);
        reference.advance(false, false, kFrame);
        EXPECT_FLOAT_EQ(in.axis(k.axis), reference.value());
        EXPECT_NE(in.axis(k.axis), 0) << "let go, it eases back";
    }
    SdlInput in({}, gameBindings());
    in.scripted().setAxis("Horizontal", 1);
    in.scripted().setAxis("Vertical", -0.5f);
    EXPECT_EQ(in.axis("Horizontal"), 1);
    EXPECT_EQ(in.axis("Vertical"), -0.5f);
}

// Start asks for the pause and, pressed again, for the resume: the window presses whichever
// of the two buttons is shown.
TEST(SdlInput, PadStartAsksForPauseOrResumeOnEveryPress) {
    SdlInput in;
    for (int press = 0; press < 2; ++press) {
        in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START), 1280, 720);
        in.handle(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START), 1280, 720);
        EXPECT_EQ(in.takeRequests(), std::vector<PadRequest>{PadRequest::PauseOrResume}) << "press " << press;
    }
    in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y), 1280, 720);
    EXPECT_EQ(in.takeRequests(), std::vector<PadRequest>{PadRequest::ChangeCamera});
    EXPECT_TRUE(in.takeRequests().empty()) << "taken once";
}

// The game's table says which key a controller's button holds and which key holds a button.
TEST(SdlInput, ControllerButtonsAndKeysHoldWhatTheGamesBindingsSay) {
    struct Case {
        const char* name;
        SDL_Event down, up;
        int key;
        const char* button;  // held with it, or null
    };
    const Case cases[] = {
        {"pad A", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A), keys::Space, "Jump"},
        {"pad X", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_X), keys::LeftShift, nullptr},
        {"pad B", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B), keys::O, nullptr},
        {"pad RB", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), keys::PageUp, nullptr},
        {"pad LB", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), keys::PageDown, nullptr},
        {"Space", key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE), keys::Space, "Jump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlInput in({}, gameBindings());
        in.handle(c.down, 1280, 720);
        EXPECT_TRUE(in.keyHeld(c.key));
        EXPECT_TRUE(in.keyDown(c.key));
        if (c.button) {
            EXPECT_TRUE(in.buttonHeld(c.button));
        }
        in.handle(c.up, 1280, 720);
        EXPECT_FALSE(in.keyHeld(c.key));
        if (c.button) {
            EXPECT_FALSE(in.buttonHeld(c.button));
        }
    }
    SdlInput bare;
    bare.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), 1280, 720);
    bare.handle(key(SDL_KEYDOWN, SDLK_SPACE), 1280, 720);
    EXPECT_FALSE(bare.buttonHeld("Jump")) << "no bindings, no button";
    EXPECT_TRUE(bare.keyHeld(keys::Space)) << "keys pass through as their codes";

    InputBindings bad;
    bad.padButtons = {{"trigger9", keys::Space}};
    try {
        SdlInput in({}, bad);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'trigger9'"), std::string::npos) << e.what();
    }
}

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The on-screen controls are the table the game gives: a click on one holds what it reports
// and, at the next handler run, calls the game's handler on press and on release.
TEST(SdlInput, OnScreenControlsComeFromTheGamesTableAndCallItsHandler) {
    static const TouchControl table[] = {
        {"go", "GO", TouchInput::Axis, "Vertical", 0, 1, "", HandlerArg::None, 0, 0, "", "center", 0, 0, 100, 100},
    };
    test::HeadlessEngine h;
    SdlInput in(table);
    in.setEngine(&*h);
    in.setOnScreenVisible(true);
    EXPECT_EQ(in.onScreenControls().size(), 1u);
    std::vector<std::pair<std::string_view, bool>> calls;
    auto press = [&](Engine&, const TouchControl& c, bool down) { calls.emplace_back(c.id, down); };
    EXPECT_TRUE(in.handle(mouse(SDL_MOUSEBUTTONDOWN, 640, 360), 1280, 720));
    EXPECT_EQ(in.axis("Vertical"), 1);
    in.runHandlers(*h, press);
    EXPECT_TRUE(in.handle(mouse(SDL_MOUSEBUTTONUP, 640, 360), 1280, 720));
    in.runHandlers(*h, press);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string_view, bool>>{{"go", true}, {"go", false}}));
    EXPECT_EQ(in.axis("Vertical"), 0);
    EXPECT_FALSE(in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), 1280, 720)) << "beside the control";
    in.runHandlers(*h, {});  // a game without handlers
}

}  // namespace
}  // namespace bc

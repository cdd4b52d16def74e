// The window's keyboard and pad, without a window: keys by place ramp the axes, rebinding moves
// an action, Start and P ask for the pause or the resume alike, scripts stay direct.
#include <gtest/gtest.h>

#include <vector>

#include "app/register_all.h"
#include "frontends/window/key_axis.h"
#include "window/sdl_events.h"
#include "frontends/window/sdl_input.h"
#include "support/headless_engine.h"

namespace bc {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The keys and controller parts the game hands the window.
std::vector<Binding> gameBindings() { return gameEntry().controls.bindings; }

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

SDL_Event key(Uint32 type, SDL_Scancode place, SDL_Keycode printed = SDLK_UNKNOWN) { return test::keyAt(type, place, printed); }
using test::padButton;

// The arrows and WASD of both axes move by the one table; scripts stay direct.
TEST(SdlInput, KeyboardAxesRampAlikeAndScriptedAxesStayDirect) {
    struct Case {
        SDL_Scancode key;
        const char* axis;
        float sign;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RIGHT, "Horizontal", 1}, {SDL_SCANCODE_D, "Horizontal", 1}, {SDL_SCANCODE_LEFT, "Horizontal", -1},
        {SDL_SCANCODE_A, "Horizontal", -1},    {SDL_SCANCODE_UP, "Vertical", 1},  {SDL_SCANCODE_W, "Vertical", 1},
        {SDL_SCANCODE_DOWN, "Vertical", -1},   {SDL_SCANCODE_S, "Vertical", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(SDL_GetScancodeName(k.key)) + " on " + k.axis);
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

// Start and P ask for the pause and, pressed again, for the resume: the window presses
// whichever of the two buttons is shown. Y and C ask for the camera.
TEST(SdlInput, PauseAndCameraBindingsAskOnEveryPress) {
    SdlInput in({}, gameBindings());
    for (int press = 0; press < 2; ++press) {
        in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START), 1280, 720);
        in.handle(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START), 1280, 720);
        in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_P), 1280, 720);
        in.handle(key(SDL_KEYUP, SDL_SCANCODE_P), 1280, 720);
        EXPECT_EQ(in.takeRequests(), (std::vector<InputRequest>{InputRequest::PauseOrResume, InputRequest::PauseOrResume}))
            << "press " << press;
    }
    in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y), 1280, 720);
    in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_C), 1280, 720);
    EXPECT_EQ(in.takeRequests(), (std::vector<InputRequest>{InputRequest::ChangeCamera, InputRequest::ChangeCamera}));
    EXPECT_TRUE(in.takeRequests().empty()) << "taken once";
    SdlInput bare;
    bare.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START), 1280, 720);
    EXPECT_TRUE(bare.takeRequests().empty()) << "no bindings, no requests";
}

// Keys go by place: on a layout that prints Z where W sits, that key still rides; rebound,
// the new key rides and the old one no longer does.
TEST(SdlInput, KeysGoByPlaceAndRebindingMovesTheAction) {
    SdlInput in({}, gameBindings());
    in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z), 1280, 720);
    in.advanceKeys(0.5f);
    EXPECT_EQ(in.axis("Vertical"), 1) << "the key in W's place, whatever it prints";
    in.handle(key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_z), 1280, 720);
    in.advanceKeys(0.5f);

    std::vector<BoundAction> bound = in.bound();
    std::size_t throttle = 0, boost = 0;
    for (std::size_t i = 0; i < in.table().size(); ++i) {
        if (in.table()[i].id == "throttle") throttle = i;
        if (in.table()[i].id == "boost") boost = i;
    }
    bound[throttle].keys = {SDL_SCANCODE_I, 0};
    bound[boost].pad = {parsePadInput("+righttrigger"), {}};
    in.rebind(bound);
    in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W), 1280, 720);
    in.advanceKeys(0.5f);
    EXPECT_EQ(in.axis("Vertical"), 0) << "the old key";
    in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_I), 1280, 720);
    in.advanceKeys(0.5f);
    EXPECT_EQ(in.axis("Vertical"), 1) << "the new key";
    in.handle(key(SDL_KEYUP, SDL_SCANCODE_I), 1280, 720);
    in.advanceKeys(0.5f);

    // A controller button given to the throttle pushes its axis all the way while held.
    bound[throttle].pad = {parsePadInput("x"), {}};
    in.rebind(bound);
    in.handle(test::padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X), 1280, 720);
    EXPECT_EQ(in.axis("Vertical"), 1) << "the pad button bound to the throttle";
    in.handle(test::padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_X), 1280, 720);
    EXPECT_EQ(in.axis("Vertical"), 0);
    EXPECT_THROW(in.rebind({}), std::invalid_argument);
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
        {"pad right shoulder", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), keys::PageUp, nullptr},
        {"pad left shoulder", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), keys::PageDown, nullptr},
        {"Space", key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), key(SDL_KEYUP, SDL_SCANCODE_SPACE), keys::Space, "Jump"},
        {"Right Shift", key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT), key(SDL_KEYUP, SDL_SCANCODE_RSHIFT), keys::LeftShift, nullptr},
        // Brake holds the reverse key, so a bike standing against a wall backs out on Brake alone.
        {"Down", key(SDL_KEYDOWN, SDL_SCANCODE_DOWN), key(SDL_KEYUP, SDL_SCANCODE_DOWN), keys::O, nullptr},
        {"S", key(SDL_KEYDOWN, SDL_SCANCODE_S), key(SDL_KEYUP, SDL_SCANCODE_S), keys::O, nullptr},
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
    bare.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), 1280, 720);
    EXPECT_FALSE(bare.buttonHeld("Jump")) << "no bindings, no button";
    EXPECT_FALSE(bare.keyHeld(keys::Space)) << "no bindings, no key";

    Binding jump;
    jump.id = "jump";
    jump.pad = {"trigger9", ""};
    std::vector<Binding> bad{jump};
    try {
        SdlInput in({}, bad);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("jump: no controller button or signed axis 'trigger9'"), std::string::npos)
            << e.what();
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

// Keys and pads on the game's own menus, without a window: which buttons the focus reaches on
// each page, where the arrows take it, and what going back presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/register_all.h"
#include "engine/render/ui_focus.h"
#include "frontends/headless/headless_game.h"
#include "frontends/window/menu_input.h"
#include "game/shared_state.h"

namespace bc {
namespace {

constexpr float kW = 1280, kH = 720;

std::vector<std::string> names(const std::vector<UIButton*>& buttons) {
    std::vector<std::string> out;
    for (const UIButton* b : buttons) out.push_back(b->gameObject().name());
    return out;
}

// The game's scenes, headless, with one page or panel shown at a time as the buttons show them.
class Menus : public ::testing::Test {
protected:
    Menus() : entry(gameEntry()), game(entry, {"", true}) {}

    EngineLoop& e() { return game.engine(); }
    void frames(int n) { game.loop().run(n, 1.0f / 60); }
    void show(const std::string& name, bool on) { e().findByName(name)->setActive(on); }
    UIButton& button(const std::string& name) { return *e().findByName(name)->getComponent<UIButton>(); }
    std::vector<UIButton*> focusable() { return ui::focusableButtons(e(), kW, kH); }
    std::string toward(const std::string& from, ui::Direction d) {
        const UIButton* b = ui::neighbour(focusable(), button(from), d, kW, kH);
        return b ? b->gameObject().name() : "";
    }
    void menu(int unlocked) {
        e().settings().setInt("UnlockedLevelNumber", unlocked);
        e().loadSceneNow(sceneNames::MainMenu);
        frames(2);
    }

    GameEntry entry;
    HeadlessGame game;
};

using D = ui::Direction;

TEST_F(Menus, TheFocusStaysOnTheFrontPanelsReachableButtons) {
    struct Case {
        const char* name;
        int unlocked;
        std::vector<std::string> shown, hidden;
        std::vector<std::string> focusable;  // in scene order: the first takes the focus
        std::string wayBack;
    };
    const Case cases[] = {
        {"the privacy notice over the first page", 1, {}, {}, {"AcceptButton", "PolicyLinkButton"}, ""},
        {"the first page", 1, {}, {"PrivacyPanel"},
         {"PlayButton", "ColourButton1", "ColourButton2", "ColourButton3", "ColourButton4", "ColourButton5", "ColourButton6",
          "ColourButton7", "SoundButton", "RateButton", "MoreButton"},
         ""},
        {"the mode page", 1, {"ModePage"}, {"PrivacyPanel", "FirstPage"}, {"CareerButton", "ModeBackButton"}, "ModeBackButton"},
        // Covered levels are out of reach.
        {"the level list, fresh", 1, {"LevelsPage"}, {"PrivacyPanel", "FirstPage"}, {"Level1Button", "LevelsBackButton"},
         "LevelsBackButton"},
        {"the level list over the mode page", 3, {"LevelsPage", "ModePage"}, {"PrivacyPanel", "FirstPage"},
         {"Level1Button", "Level2Button", "Level3Button", "LevelsBackButton"}, "LevelsBackButton"},
        {"the loading cover", 1, {"ModePage", "MenuLoadingCover"}, {"PrivacyPanel", "FirstPage"}, {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        menu(k.unlocked);
        for (const auto& n : k.shown) show(n, true);
        for (const auto& n : k.hidden) show(n, false);
        EXPECT_EQ(names(focusable()), k.focusable);
        const UIButton* back = ui::cancelButton(focusable());
        EXPECT_EQ(back ? back->gameObject().name() : "", k.wayBack);
    }
}

TEST_F(Menus, ArrowsMoveTheFocusToTheNearestButtonThatWay) {
    struct Case {
        const char* from;
        D d;
        const char* to;  // "" stays
    };
    menu(16);
    show("PrivacyPanel", false);
    const Case firstPage[] = {
        {"PlayButton", D::Down, "ColourButton4"}, {"ColourButton4", D::Up, "PlayButton"},
        {"ColourButton4", D::Left, "ColourButton3"}, {"ColourButton4", D::Right, "ColourButton5"},
        {"ColourButton1", D::Down, ""}, {"SoundButton", D::Right, "MoreButton"},
        {"MoreButton", D::Right, "RateButton"}, {"RateButton", D::Down, "ColourButton7"},
    };
    for (const Case& k : firstPage) EXPECT_EQ(toward(k.from, k.d), k.to) << k.from << " " << int(k.d);

    show("FirstPage", false);
    show("LevelsPage", true);
    const Case levels[] = {
        {"Level1Button", D::Right, "Level2Button"}, {"Level1Button", D::Down, "Level9Button"},
        {"Level8Button", D::Right, ""},             {"Level16Button", D::Up, "Level8Button"},
        {"Level9Button", D::Down, "LevelsBackButton"}, {"LevelsBackButton", D::Up, "Level9Button"},
        {"Level1Button", D::Up, ""},
    };
    for (const Case& k : levels) EXPECT_EQ(toward(k.from, k.d), k.to) << k.from << " " << int(k.d);
}

TEST_F(Menus, ThePlayPanelsGoBackOnlyFromThePause) {
    game.startLevel(1);
    frames(2);
    struct Case {
        const char* panel;
        std::vector<std::string> focusable;
        std::string wayBack;
    };
    const Case cases[] = {
        {"GamePlayPanel", {"PauseButton", "ViewButton"}, ""},
        {"PausePanel", {"ResumeButton", "PauseRestartButton", "PauseMenuButton"}, "ResumeButton"},
        {"GameOverPanel", {"OverRestartButton", "OverMenuButton", "WatchVideoButton"}, ""},
        {"LevelCompletePanel", {"NextLevelButton", "DoneRestartButton", "DoneMenuButton"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.panel);
        for (const char* p : {"GamePlayPanel", "PausePanel", "GameOverPanel", "LevelCompletePanel"}) show(p, p == std::string(k.panel));
        EXPECT_EQ(names(focusable()), k.focusable);
        const UIButton* back = ui::cancelButton(focusable());
        EXPECT_EQ(back ? back->gameObject().name() : "", k.wayBack);
    }
    show("LevelCompletePanel", false);
    show("PausePanel", true);
    EXPECT_EQ(toward("ResumeButton", D::Down), "PauseRestartButton");
    EXPECT_EQ(toward("PauseMenuButton", D::Up), "PauseRestartButton");
    EXPECT_EQ(toward("PauseMenuButton", D::Down), "");
}

SDL_Event padButton(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

SDL_Event stick(SDL_GameControllerAxis a, float v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(v * 32767);
    return e;
}

SDL_Event key(SDL_Keycode k, bool repeat = false, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// A held d-pad or stick moves at once, then again after the first pause and on each interval;
// the stick's dead zone holds nothing; a key's own repeats move but never press.
TEST(MenuInput, HeldDirectionsRepeatAndTheStickHasADeadZone) {
    using C = MenuCommand;
    const MenuRepeat r;  // 0.4 s, then every 0.13 s
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        float heldSeconds;
        std::vector<C> commands;
    };
    const Case cases[] = {
        {"a tap of the d-pad", {padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_DOWN)}, 1.0f, {C::Down}},
        {"the d-pad held past the pause", {padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, 0.5f,
         {C::Right, C::Right}},
        {"the d-pad held for three intervals more", {padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP)},
         r.firstDelay + 3 * r.interval + 0.02f, {C::Up, C::Up, C::Up, C::Up, C::Up}},
        {"the stick inside its dead zone", {stick(SDL_CONTROLLER_AXIS_LEFTX, 0.4f)}, 1.0f, {}},
        {"the stick pushed left", {stick(SDL_CONTROLLER_AXIS_LEFTX, -0.9f)}, 0.2f, {C::Left}},
        {"the stick up: its y grows downwards", {stick(SDL_CONTROLLER_AXIS_LEFTY, -0.8f)}, 0.2f, {C::Up}},
        {"the stick slid from left to down", {stick(SDL_CONTROLLER_AXIS_LEFTX, -0.9f), stick(SDL_CONTROLLER_AXIS_LEFTY, 0.95f)},
         0.2f, {C::Left, C::Down}},
        {"the stick let back", {stick(SDL_CONTROLLER_AXIS_LEFTY, 0.9f), stick(SDL_CONTROLLER_AXIS_LEFTY, 0.1f)}, 1.0f, {C::Down}},
        {"A and B", {padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
                     padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B)}, 0, {C::Press, C::Back}},
        {"arrows and their repeats", {key(SDLK_DOWN), key(SDLK_DOWN, true), key(SDLK_LEFT)}, 0, {C::Down, C::Down, C::Left}},
        {"Enter, Space, keypad Enter; a held Enter once", {key(SDLK_RETURN), key(SDLK_RETURN, true), key(SDLK_SPACE), key(SDLK_KP_ENTER)},
         0, {C::Press, C::Press, C::Press}},
        {"Alt+Enter is the full-screen key", {key(SDLK_RETURN, false, KMOD_LALT)}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MenuInput in(r);
        for (const SDL_Event& e : k.events) in.handle(e);
        for (float t = 0; t < k.heldSeconds - 1e-4f; t += 0.01f) in.advance(0.01f);
        EXPECT_EQ(in.take(), k.commands);
        EXPECT_TRUE(in.take().empty()) << "taken once";
    }
    MenuInput in(r);
    in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    in.release();
    in.take();
    for (int i = 0; i < 100; ++i) in.advance(0.01f);
    EXPECT_TRUE(in.take().empty()) << "released, nothing repeats";
}

}  // namespace
}  // namespace bc

// Keys and pads on the game's own menus, without a window: which buttons the focus reaches on
// each page, where the arrows take it, and what going back presses.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "engine/render/ui_focus.h"
#include "frontends/headless/headless_game.h"
#include "frontends/window/menu_input.h"
#include "frontends/window/quit_prompt.h"
#include "frontends/window/text_fit.h"
#include "frontends/window/ui_font.h"
#include "game/shared_state.h"
#include "window/sdl_events.h"

namespace bc {
namespace {

// Loads real scenes into a headless game, switches panels on and off by object name, and compares
// what the focus and layout functions in ui:: answer with tables of expected names. The fixture
// holds the running game, and its helpers look everything up afresh, so a change of panel counts
// at once without running a frame. The layout test uses the same scenes but lays them out at its
// own list of window sizes. The last two tests need no game: they feed SDL events to MenuInput and
// the resulting kind of commands to QuitPrompt. Focus and prompt share this one window size.
constexpr float kW = 1280, kH = 720;

// Keeps the order of the list, so comparing the result checks the order of the buttons as well as
// which ones are there.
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
    // Runs n steps of a sixtieth of a second of game time each, however long they really take.
    void frames(int n) { game.loop().run(n, 1.0f / 60); }
    // The object found is used without a check, so the name must exist in the scene now loaded: a
    // misspelt name crashes the test rather than failing an expectation. The same goes for
    // button() below.
    void show(const std::string& name, bool on) { e().findByName(name)->setActive(on); }
    UIButton& button(const std::string& name) { return *e().findByName(name)->getComponent<UIButton>(); }
    std::vector<UIButton*> focusable() { return ui::focusableButtons(e(), kW, kH); }
    // Names the button an arrow leads to, or gives "" when neighbour() finds none and the focus
    // would stay. The list is a temporary, but b points at a button of the scene, not into the
    // list, so it outlives this statement.
    std::string toward(const std::string& from, ui::Direction d) {
        const UIButton* b = ui::neighbour(focusable(), button(from), d, kW, kH);
        return b ? b->gameObject().name() : "";
    }
    // The unlocked count is stored before the scene loads, so the menu is built with it already
    // set. Loading anew also means that a case need list only its changes to the opening state.
    void menu(int unlocked) {
        e().settings().setInt("UnlockedLevelNumber", unlocked);
        e().loadSceneNow(sceneNames::MainMenu);
        frames(2);
    }

    // Must stay declared before game: members are built in the order of declaration, and game is
    // constructed from entry.
    GameEntry entry;
    HeadlessGame game;
};

using D = ui::Direction;

TEST_F(Menus, TheFocusStaysOnTheFrontPanelsReachableButtons) {
    // The lists shown and hidden are changes to the freshly loaded menu, not the full set of
    // active pages. An empty wayBack means that cancelButton() must find nothing.
    struct Case {
        const char* name;
        int unlocked;
        std::vector<std::string> shown, hidden;
        std::vector<std::string> focusable;  // in scene order: the first takes the focus
        std::string wayBack;
    };
    // With one level unlocked the list offers Level1Button and the way back; with three it offers
    // three levels, and the mode page, though also active, adds nothing. The loading cover leaves
    // an empty list even with the mode page on.
    const Case cases[] = {
        {"the privacy notice over the first page", 1, {}, {}, {"AcceptButton", "PolicyLinkButton"}, ""},
        {"the first page", 1, {}, {"PrivacyPanel"},
         {"PlayButton", "ColourButton1", "ColourButton2", "ColourButton3", "ColourButton4", "ColourButton5", "ColourButton6",
          "ColourButton7", "SoundButton", "SettingsButton", "RateButton", "MoreButton"},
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
        // The way back is looked for only among the focusable buttons, so one under a cover does
        // not count.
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
    // All sixteen levels are opened so that both rows of the level list can be reached in the
    // second table.
    menu(16);
    // The notice is up when the menu loads and would keep the focus on its own two buttons.
    show("PrivacyPanel", false);
    // Moves need not undo each other: Up from ColourButton7 reaches PlayButton, but Down from
    // PlayButton goes to ColourButton4, the middle of the seven.
    const Case firstPage[] = {
        {"PlayButton", D::Down, "ColourButton4"}, {"ColourButton4", D::Up, "PlayButton"},
        {"ColourButton4", D::Left, "ColourButton3"}, {"ColourButton4", D::Right, "ColourButton5"},
        {"ColourButton1", D::Down, ""}, {"SoundButton", D::Right, "MoreButton"},
        {"SoundButton", D::Down, "SettingsButton"}, {"SettingsButton", D::Up, "SoundButton"},
        {"MoreButton", D::Right, "RateButton"}, {"RateButton", D::Down, "ColourButton7"},
        // A wide button is reached from beside its middle.
        {"ColourButton7", D::Up, "PlayButton"}, {"ColourButton1", D::Up, "PlayButton"},
    };
    for (const Case& k : firstPage) EXPECT_EQ(toward(k.from, k.d), k.to) << k.from << " " << int(k.d);

    show("FirstPage", false);
    show("LevelsPage", true);
    // The levels lie eight to a row, so Down from 1 gives 9 and Up from 16 gives 8. Nothing wraps:
    // Right from 8, the end of its row, stays.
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
    // Only the pause has a way back, which is to resume. The other panels must give none, so that
    // going back cannot restart a level or leave it by accident.
    const Case cases[] = {
        {"GamePlayPanel", {"PauseButton", "ViewButton"}, ""},
        {"PausePanel", {"ResumeButton", "PauseRestartButton", "PauseSettingsButton", "PauseMenuButton"}, "ResumeButton"},
        {"GameOverPanel", {"OverRestartButton", "OverMenuButton", "WatchVideoButton"}, ""},
        {"LevelCompletePanel", {"NextLevelButton", "DoneRestartButton", "DoneMenuButton"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.panel);
        // Leaves exactly one of the four panels on. The comparison goes through std::string
        // because comparing two char pointers would compare addresses, not letters.
        for (const char* p : {"GamePlayPanel", "PausePanel", "GameOverPanel", "LevelCompletePanel"}) show(p, p == std::string(k.panel));
        EXPECT_EQ(names(focusable()), k.focusable);
        const UIButton* back = ui::cancelButton(focusable());
        EXPECT_EQ(back ? back->gameObject().name() : "", k.wayBack);
    }
    // The loop ends with the level-complete panel on, so it has to go before the pause panel's
    // arrows are tried.
    show("LevelCompletePanel", false);
    show("PausePanel", true);
    EXPECT_EQ(toward("ResumeButton", D::Down), "PauseRestartButton");
    EXPECT_EQ(toward("PauseRestartButton", D::Down), "PauseSettingsButton");
    EXPECT_EQ(toward("PauseMenuButton", D::Up), "PauseSettingsButton");
    EXPECT_EQ(toward("PauseMenuButton", D::Down), "");
}

// Measures the shared width and height, which come out negative when the rectangles lie apart.
// Both must exceed half a pixel: edges that touch, or cross by 0.4 through rounding, do not count,
// while a crossing of 1 by 1 does.
bool overlap(const ui::Rect& a, const ui::Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
}

// Allows half a pixel on place and size, so a cover still matches what it covers after rounding.
bool same(const ui::Rect& a, const ui::Rect& b) {
    return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f && std::fabs(a.w - b.w) < 0.5f && std::fabs(a.h - b.h) < 0.5f;
}

std::string describe(const ui::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) + " x " +
           std::to_string(int(r.h)) + ")";
}

// At every window size from 800 x 600 to 3840 x 2160, on every page and panel: each label fits
// its box at a size still readable, the tiles of a panel lie apart and on the screen (a cover
// lies exactly over what it covers), and a panel's texts lie clear of its tiles.
TEST_F(Menus, LabelsFitTheirTilesAndTilesLieApartAtEveryWindowSize) {
    const UiFont font;
    // Holds font by reference, so font has to outlive each use of measure.
    const MeasureText measure = [&](const std::string& l, float size) { return font.width(l, size); };
    struct Size { float w, h; };
    const Size sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1080},
                          {2560, 1440}, {3840, 2160}};
    struct State {
        const char* name;
        int level;  // 0: the menu, with this many levels unlocked below
        // Read only when level is 0; the riding states leave it at 0.
        int unlocked;
        std::vector<std::string> shown, hidden;
    };
    const State states[] = {
        {"the privacy notice", 0, 1, {"ColourMark3"}, {}},
        {"the first page", 0, 1, {"ColourMark7"}, {"PrivacyPanel", "SoundOnIndicator"}},
        {"the mode page", 0, 1, {"ModePage"}, {"PrivacyPanel", "FirstPage"}},
        {"the level list, fresh", 0, 1, {"LevelsPage"}, {"PrivacyPanel", "FirstPage"}},
        {"the level list, open", 0, 16, {"LevelsPage"}, {"PrivacyPanel", "FirstPage"}},
        {"riding", 1, 0, {}, {}},
        {"the pause panel", 1, 0, {"PausePanel"}, {"GamePlayPanel"}},
        {"the game-over panel", 1, 0, {"GameOverPanel"}, {"GamePlayPanel"}},
        {"the level-complete panel", 1, 0, {"LevelCompletePanel"}, {"GamePlayPanel"}},
    };
    for (const State& st : states) {
        SCOPED_TRACE(st.name);
        if (st.level) {
            // The first riding state starts the level, and the later ones find its manager and
            // reuse the running scene.
            if (!e().findByName("GamePlayManager")) {
                game.startLevel(st.level);
                frames(2);
            }
            // A reused scene still has the last state's panel on, so the panels go back to plain
            // riding before this state's changes are applied.
            for (const char* p : {"GamePlayPanel", "PausePanel", "GameOverPanel", "LevelCompletePanel"}) show(p, p == std::string("GamePlayPanel"));
        } else {
            menu(st.unlocked);
        }
        for (const auto& n : st.shown) show(n, true);
        for (const auto& n : st.hidden) show(n, false);
        // Gathered once for each state: no frame runs inside the size loop, and the layout for
        // each size is worked out from the numbers passed in.
        const auto shown = ui::visibleElements(e());
        for (const Size& sz : sizes) {
            SCOPED_TRACE(std::to_string(int(sz.w)) + " x " + std::to_string(int(sz.h)));
            const float scale = ui::scaleFor(sz.w, sz.h);
            // The elements straight under each panel, as tiles (buttons, panels) and texts.
            std::map<const GameObject*, std::vector<const UIElement*>> tiles, texts;
            for (const UIElement* el : shown) {
                const std::string& name = el->gameObject().name();
                const ui::Rect r = ui::layout(*el, sz.w, sz.h);
                if (!el->text.empty()) {
                    const TextPlace place = textPlace(*el, r, scale);
                    const FittedText t = fitText(el->text, place.box.w, place.box.h, place.size, measure);
                    // Checked apart from the text's fit, since text that fits its box could still
                    // stick out of the element if the box itself did.
                    EXPECT_TRUE(place.box.x >= r.x - 0.5f && place.box.y >= r.y - 0.5f && place.box.x + place.box.w <= r.x + r.w + 0.5f &&
                                place.box.y + place.box.h <= r.y + r.h + 0.5f)
                        << name << "'s text box " << describe(place.box) << " leaves its rectangle " << describe(r);
                    EXPECT_LE(t.width, place.box.w + 0.5f) << name << " '" << el->text << "' spills across";
                    EXPECT_LE(t.height, place.box.h + 0.5f) << name << " '" << el->text << "' spills over";
                    // The floor is the larger of 9 and half the wanted size: text meant to be 30
                    // may shrink to 15, but text meant to be 14 only to 9, not 7.
                    EXPECT_GE(t.size, std::max(9.0f, 0.5f * place.size)) << name << " '" << el->text << "' shrank out of reading";
                }
                const GameObject* parent = el->gameObject().transform().parent();
                // Comes after the text checks, so elements skipped here have still had their
                // labels measured. What is skipped takes no part in the checks for the screen's
                // edge and for overlaps.
                if (!parent || !parent->getComponent<UIPanel>() || el->anchor == "stretch") continue;
                (dynamic_cast<const UIText*>(el) ? texts : tiles)[parent].push_back(el);
                if (!dynamic_cast<const UIText*>(el)) {
                    EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= sz.w + 0.5f && r.y + r.h <= sz.h + 0.5f)
                        << name << " " << describe(r) << " leaves the screen";
                }
            }
            for (const auto& [panel, list] : tiles) {
                // Starting j after i compares each pair once and no tile with itself.
                for (std::size_t i = 0; i < list.size(); ++i)
                    for (std::size_t j = i + 1; j < list.size(); ++j) {
                        const ui::Rect a = ui::layout(*list[i], sz.w, sz.h), b = ui::layout(*list[j], sz.w, sz.h);
                        EXPECT_TRUE(!overlap(a, b) || same(a, b)) << list[i]->gameObject().name() << " " << describe(a)
                                                                 << " overlaps " << list[j]->gameObject().name() << " " << describe(b);
                    }
                // Indexing makes an empty list for a panel without texts, so the loop then does
                // nothing. A panel with texts but no tiles is not visited, having nothing to run
                // into.
                for (const UIElement* t : texts[panel]) {
                    const ui::Rect r = ui::layout(*t, sz.w, sz.h);
                    const TextPlace place = textPlace(*t, r, scale);
                    const FittedText f = fitText(t->text, place.box.w, place.box.h, place.size, measure);
                    // The area of the words themselves, centred in the element, since the
                    // element's rectangle may be far larger. Text 80 wide in a rectangle 200 wide
                    // at x = 100 gives a block starting at x = 160.
                    const ui::Rect block{r.x + (r.w - f.width) / 2, r.y + (r.h - f.height) / 2, f.width, f.height};
                    for (const UIElement* tile : list)
                        EXPECT_FALSE(overlap(block, ui::layout(*tile, sz.w, sz.h)))
                            << t->gameObject().name() << "'s text " << describe(block) << " runs into " << tile->gameObject().name();
                }
            }
        }
    }
}

using test::padButton;
using test::stick;

// Sets the key's symbol and not its scancode, so cases name keys by their SDLK_ constants.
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
    // Held for 0.5 s, a direction fires at 0 and 0.4, and the next is due only at 0.53. Three
    // intervals more end at 0.79, which gives five commands; the extra 0.02 s keeps the last from
    // hanging on rounding. The stick cases of 0.2 s end before any repeat.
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
        // All events arrive before any time passes, so a tap is already released when the clock
        // starts and must not repeat in the second that follows.
        for (const SDL_Event& e : k.events) in.handle(e);
        // The small margin stops summed float steps, which can fall just short of the total, from
        // adding one step too many. With 0 seconds held, no time passes at all.
        for (float t = 0; t < k.heldSeconds - 1e-4f; t += 0.01f) in.advance(0.01f);
        EXPECT_EQ(in.take(), k.commands);
        EXPECT_TRUE(in.take().empty()) << "taken once";
    }
    MenuInput in(r);
    in.handle(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    in.release();
    // Throws away the Down from the press itself, so that anything found after the next second
    // could only be a repeat.
    in.take();
    for (int i = 0; i < 100; ++i) in.advance(0.01f);
    EXPECT_TRUE(in.take().empty()) << "released, nothing repeats";
}

// The question before quitting starts on "stay": a press right away, Esc or B, or a click beside
// the choices never quits; a move and a press, or a click on "quit", does.
TEST(QuitPrompt, OnlyAChoiceOfQuitEndsTheGame) {
    using C = MenuCommand;
    using O = QuitPrompt::Outcome;
    // Laid out for the same window size that is passed to click() below; with another size the
    // points 5 pixels inside each choice could miss it.
    const ui::Rect quit = QuitPrompt::choiceRect(QuitPrompt::Quit, kW, kH), stay = QuitPrompt::choiceRect(QuitPrompt::Stay, kW, kH);
    struct Case {
        const char* name;
        std::vector<C> commands;
        float clickX = -1, clickY = -1;  // then a click, when >= 0
        O outcome;
    };
    // Left moves from stay to quit and Right returns, so the press after both only closes the
    // question. Back closes it even after a move has reached quit, and a click beside the choices
    // leaves it open.
    const Case cases[] = {
        {"pressed at once", {C::Press}, -1, -1, O::Closed},
        {"back", {C::Back}, -1, -1, O::Closed},
        {"a move, then a press", {C::Left, C::Press}, -1, -1, O::Quit},
        {"there and back again", {C::Left, C::Right, C::Press}, -1, -1, O::Closed},
        {"a move, then back", {C::Down, C::Back}, -1, -1, O::Closed},
        {"a click on quit", {}, quit.x + 5, quit.y + 5, O::Quit},
        {"a click on stay", {}, stay.x + 5, stay.y + 5, O::Closed},
        {"a click beside them", {}, 5, 5, O::Open},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QuitPrompt p;
        p.ask();
        // Each command overwrites the outcome, so only the last one is compared. Open is the right
        // start for the cases without commands, as ask() has just been called.
        O o = O::Open;
        for (C c : k.commands) o = p.command(c);
        if (k.clickX >= 0) o = p.click(k.clickX, k.clickY, kW, kH);
        EXPECT_EQ(o, k.outcome);
        // The prompt's own flag must agree with the outcome it returned: both answers, quit and
        // stay, close it.
        EXPECT_EQ(p.open, o == O::Open);
    }
    // If the two choices shared an area, a single click could mean either.
    EXPECT_FALSE(overlap(quit, stay));
}

}  // namespace
}  // namespace bc

/*
 * Routes SDL events, pad commands and on-screen requests to whatever is in front: the settings
 * screen, the help, the question before quitting, or the scene's buttons. poll() does a frame's
 * work in a fixed order: events first, then those held back in presses_, then requests from the
 * driving input, and last the menu commands that move or press the focus. Buttons are remembered
 * by object id and looked up again before use, since a press can change the page. The public flags
 * carry the outcome to the owner, with running going false to end the run.
 */
#include "frontends/window/window_controls.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/ui_focus.h"
#include "engine/render/ui_layout.h"
#include "frontends/window/settings_screen.h"
#include "frontends/window/ui_layer.h"
#include "platform/presentation.h"

namespace bc {

// The UI is given a pointer into presses_, so it must not read the pad's state through it once
// this object is gone.
WindowControls::WindowControls(EngineLoop& engine, SdlInput& input, SdlWindow& window, UiLayer& ui,
                               const AdSimulation& ads, const SceneBindings& scene, SettingsScreen& settings,
                               bool touchControls)
    : touch(touchControls), engine_(engine), input_(input), window_(window), ui_(ui), ads_(ads), scene_(scene),
      keys_(scene.controls().buttonKeys), settings_(settings) {
    ui_.holdPadButtons(&presses_.padHeld());
}

namespace {

bool fullscreenKey(const SDL_KeyboardEvent& k) {
    return k.keysym.sym == SDLK_F11 || ((k.keysym.mod & KMOD_ALT) && k.keysym.sym == SDLK_RETURN);
}

}  // namespace

// Binding the same keys again changes no binding; it is done to let go of the held ones.
void WindowControls::releaseKeys() { input_.rebind(input_.bound()); }

bool WindowControls::adShown() const { return ads_.screen().overlay != AdOverlay::None; }

// A time scale of 0, as in a pause, hands the keys back to the menus. If the scene has on-screen
// controls, they must be up as well.
bool WindowControls::riding() const {
    return scene_.driving() && engine_.timeScale() > 0 &&
           (input_.onScreenControls().empty() || input_.drivingControlsUp(engine_));
}

void WindowControls::playUiSound(UiSound sound) const {
    // Calling an empty std::function throws, hence the test here and before onPress.
    if (uiSound) uiSound(sound);
}

// The sound and onPress come before b.press(), which may change the page, so the listener sees the
// button as it was when pressed.
void WindowControls::press(UIButton& b, UiSound sound) {
    playUiSound(sound);
    if (onPress) onPress(b);
    b.press();
}

bool WindowControls::pressFor(const std::vector<std::string>& ops, const SdlWindow::Size& s, bool heard) {
    UIButton* b = ui::clickableButtonFor(engine_, ops, float(s.w), float(s.h));
    if (!b || adShown()) return false;
    if (heard) {
        press(*b, UiSound::Press);
    } else {
        // The silent path still tells onPress; only the sound is left out.
        if (onPress) onPress(*b);
        b->press();
    }
    return true;
}

void WindowControls::changeCamera(const SdlWindow::Size& s) {
    if (UIButton* b = ui::clickableButtonFor(engine_, keys_.camera, float(s.w), float(s.h))) press(*b, UiSound::Press);
    else scene_.changeCamera();
}

void WindowControls::poll(const SdlWindow::Size& size, float dt) {
    input_.setOnScreenVisible(touch && scene_.driving() && engine_.timeScale() > 0 && !settings_.isOpen());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Runs ahead of the queue, so the device is noted at once even when the event itself has
        // to wait.
        noteDevice(e);
        // A pad that is gone sends no more releases, so its held buttons are let go here.
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) presses_.releasePad();
        // Keys and buttons keep their order behind those still waiting for the settings screen.
        if ((settings_.isOpen() || !presses_.empty()) && presses_.push(e)) continue;
        if (settings_.isOpen()) settingsEvent(e);
        else handle(e, size);
    }
    // An open settings screen gets one frame's share; once it is closed, the whole backlog is
    // played out. The loop asks isOpen() again for each event because the one before may have
    // opened or closed the screen.
    for (const SDL_Event& q : settings_.isOpen() ? presses_.takeFrame() : presses_.takeAll()) {
        if (settings_.isOpen()) settingsEvent(q);
        else handle(q, size);
    }
    if (scene_.takeSettingsRequest() && !settings_.isOpen()) settings_.open();
    // Comparing with the last frame's state catches a change however it came about, and releases
    // the keys once per change.
    if (settingsShown_ != settings_.isOpen()) {
        settingsShown_ = settings_.isOpen();
        releaseKeys();
    }
    input_.runHandlers(engine_, scene_.controls().pressControl);
    // Any request other than camera or settings closes the help if it is up, and otherwise presses
    // the pause button.
    for (InputRequest r : input_.takeRequests()) {
        if (r == InputRequest::ChangeCamera) changeCamera(size);
        else if (r == InputRequest::Settings) pressFor(keys_.settings, size);
        else if (help) help = false;
        else pressFor(keys_.pause, size);
    }
    menu_.advance(dt);
    // Taken before the test below, so commands that arise during a ride or in the settings screen
    // are dropped there instead of acting on a menu later.
    const auto commands = menu_.take();
    if ((riding() && !quitPrompt.open) || settings_.isOpen()) {
        // What moved the focus drives the bike (or works the settings screen) now; nothing of it
        // carries over to the menus.
        menu_.release();
        // With no focus kept, keepFocus() starts at the first button when the menus return.
        focusedButton = 0;
        return;
    }
    keepFocus(size);
    for (MenuCommand c : commands) command(c, size);
}

void WindowControls::keepFocus(const SdlWindow::Size& s) {
    const auto buttons = ui::focusableButtons(engine_, float(s.w), float(s.h));
    const bool still = std::any_of(buttons.begin(), buttons.end(),
                                   [&](const UIButton* b) { return b->gameObject().id() == focusedButton; });
    if (!still) focusedButton = buttons.empty() ? 0 : buttons.front()->gameObject().id();
}

// One layer answers each command: the help, then the quit question, then nothing while an ad is
// up, then the menu.
void WindowControls::command(MenuCommand c, const SdlWindow::Size& s) {
    if (help) {
        if (c == MenuCommand::Back) help = false;
        return;
    }
    if (quitPrompt.open) {
        // Saved before the command runs, since a changed choice is what tells a move from a press
        // when the sound is picked.
        const auto before = quitPrompt.choice;
        const auto outcome = quitPrompt.command(c);
        if (outcome == QuitPrompt::Outcome::Quit) running = false;
        playUiSound(c == MenuCommand::Back ? UiSound::Back : before != quitPrompt.choice ? UiSound::Move : UiSound::Press);
        return;
    }
    if (adShown()) return;
    if (c == MenuCommand::Back) return back(true, s);
    focusShown = true;
    keepFocus(s);  // a press before may have changed the page
    const auto buttons = ui::focusableButtons(engine_, float(s.w), float(s.h));
    auto it = std::find_if(buttons.begin(), buttons.end(),
                           [&](const UIButton* b) { return b->gameObject().id() == focusedButton; });
    if (it == buttons.end()) return;
    if (c == MenuCommand::Press) {
        press(**it, UiSound::Press);
        return;
    }
    // With no neighbour in that direction, the focus stays put and no sound is played.
    if (UIButton* next = ui::neighbour(buttons, **it, directionOf(c), float(s.w), float(s.h))) {
        focusedButton = next->gameObject().id();
        playUiSound(UiSound::Move);
    }
}

void WindowControls::back(bool fromPad, const SdlWindow::Size& s) {
    if (help) {
        help = false;
        return;
    }
    if (quitPrompt.open) {
        // This does not come back here: command() deals with Back itself while the question is
        // open.
        command(MenuCommand::Back, s);
        return;
    }
    if (adShown()) return;
    // Esc in a ride: the pause button. A pad's B is the bike's there, so it never gets here.
    static const std::vector<std::string> kNone;
    // A pad passes an empty list, so the escape keys' buttons, such as pause, are not offered to
    // it.
    if (UIButton* b = ui::wayBack(engine_, fromPad ? kNone : keys_.escape, float(s.w), float(s.h))) {
        press(*b, b->cancel ? UiSound::Back : UiSound::Press);
        return;
    }
    // The menu's first page, the only one without a way back; a cover over every button (a
    // scene on its way) asks nothing.
    if (!scene_.inPlay() && !ui::focusableButtons(engine_, float(s.w), float(s.h)).empty()) {
        quitPrompt.ask();
        playUiSound(UiSound::Press);
    }
}

// Closing and focus are read before settings_.handle(), which may keep the event to itself.
// Controllers plugged in or out still go to input_, so it does not lose track of them; their
// position is irrelevant, hence the zero size.
void WindowControls::settingsEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) running = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
    if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) input_.handle(e, 0, 0);
    if (settings_.handle(e)) return;
    ui_.processEvent(e);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && fullscreenKey(e.key)) settings_.toggle("FullScreen");
}

void WindowControls::noteDevice(const SDL_Event& e) {
    constexpr int kPushed = 16000;  // of a stick's or trigger's throw: a push, not a drift
    if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) padLastUsed = false;
    // About half of the 32767 throw: a value of 8000 leaves the flag alone, while -20000 sets it.
    if (e.type == SDL_CONTROLLERBUTTONDOWN || (e.type == SDL_CONTROLLERAXISMOTION && std::abs(e.caxis.value) > kPushed))
        padLastUsed = true;
}

// The order matters: the UI and the menus see each event first, then input_ gets it, and only then
// may the quit question swallow it. A key let go while the question is up thus still reaches
// input_.
void WindowControls::handle(const SDL_Event& e, const SdlWindow::Size& size) {
    ui_.processEvent(e);
    menu_.handle(e);
    if (e.type == SDL_QUIT) running = false;
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            focused = false;
            // A game in play pauses through its pause button, if one is shown; elsewhere time stands.
            pressFor(keys_.focusLoss, size, false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focused = true;
        }
    }
    // The pointer entering the window reports itself as a move; only a move of the player's
    // hides the focus.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_ENTER) pointerEntered_ = true;
    else if (e.type == SDL_MOUSEMOTION && e.motion.which != SDL_TOUCH_MOUSEID) {
        // After an enter event, the first move only clears pointerEntered_; the second hides the
        // focus.
        if (!pointerEntered_) focusShown = false;
        pointerEntered_ = false;
    }
    // Clicks are scaled from window units to the pixels of size.w and size.h: with px and py at 2,
    // (100, 50) becomes (200, 100). The UI has already been given the unscaled event.
    SDL_Event scaled = e;
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        scaled.button.x = static_cast<int>(e.button.x * size.px);
        scaled.button.y = static_cast<int>(e.button.y * size.py);
    }
    const bool onControl = input_.handle(scaled, size.w, size.h);
    if (quitPrompt.open) {
        // The question takes every click and key but its own.
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT &&
            quitPrompt.click(float(scaled.button.x), float(scaled.button.y), float(size.w), float(size.h)) ==
                QuitPrompt::Outcome::Quit)
            running = false;
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_ESCAPE) back(false, size);
        return;
    }
    // Repeats are ignored, so holding F11 toggles full screen once.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) key(e.key, size);
    if (onControl) return;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        UIButton* b = ui::buttonAt(engine_, scaled.button.x, scaled.button.y, float(size.w), float(size.h));
        pressedButton = b ? b->gameObject().id() : 0;
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        // A click lands when it is let go over the button it began on.
        UIButton* b = ui::buttonAt(engine_, scaled.button.x, scaled.button.y, float(size.w), float(size.h));
        if (b && b->gameObject().id() == pressedButton && !adShown()) {
            // The focus follows the click, so keys and pads carry on from this button.
            focusedButton = pressedButton;
            press(*b, UiSound::Press);
        }
        // Cleared whether or not the click landed, so a later release cannot match an old press.
        pressedButton = 0;
    }
}

void WindowControls::key(const SDL_KeyboardEvent& event, const SdlWindow::Size& size) {
    const SDL_Keycode k = event.keysym.sym;
    if (fullscreenKey(event)) {
        settings_.toggle("FullScreen");
    } else if (k == SDLK_F10) {
        pressFor(keys_.settings, size);
    } else if (k == SDLK_F1) {
        help = !help;
    } else if (k == SDLK_F2) {
        settings_.toggle("OnScreenControls");
    } else if (k == SDLK_F3) {
        // The flag and the engine's gizmos are switched together to stay in step.
        outline = !outline;
        engine_.setGizmosEnabled(outline);
    } else if (k == SDLK_ESCAPE) {
        back(false, size);
    }
}

// Drains the whole queue and drops the other events, so keys and clicks made during the wait do
// not act once the scene starts.
void WindowControls::pollClosingAndFocus() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused = false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
    }
}

}  // namespace bc

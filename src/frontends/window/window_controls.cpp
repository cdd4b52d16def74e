#include "frontends/window/window_controls.h"

#include <utility>

#include "engine/render/ui_layout.h"
#include "frontends/window/settings_screen.h"
#include "frontends/window/ui_layer.h"
#include "platform/presentation.h"

namespace bc {

WindowControls::WindowControls(EngineLoop& engine, SdlInput& input, SdlWindow& window, UiLayer& ui,
                               const AdSimulation& ads, const SceneBindings& scene, SettingsScreen& settings,
                               bool touchControls)
    : touch(touchControls), engine_(engine), input_(input), window_(window), ui_(ui), ads_(ads), scene_(scene),
      keys_(scene.controls().buttonKeys), settings_(settings) {}

namespace {

bool fullscreenKey(const SDL_KeyboardEvent& k) {
    return k.keysym.sym == SDLK_F11 || ((k.keysym.mod & KMOD_ALT) && k.keysym.sym == SDLK_RETURN);
}

}  // namespace

void WindowControls::releaseKeys() { input_.rebind(input_.bound()); }

bool WindowControls::adShown() const { return ads_.screen().overlay != AdOverlay::None; }

bool WindowControls::pressFor(const std::vector<std::string>& ops, const SdlWindow::Size& s) {
    UIButton* b = ui::clickableButtonFor(engine_, ops, float(s.w), float(s.h));
    if (!b || adShown()) return false;
    b->press();
    return true;
}

void WindowControls::changeCamera(const SdlWindow::Size& s) {
    if (UIButton* b = ui::clickableButtonFor(engine_, keys_.camera, float(s.w), float(s.h))) b->press();
    else scene_.changeCamera();
}

void WindowControls::poll(const SdlWindow::Size& size) {
    input_.setOnScreenVisible(touch && scene_.driving() && engine_.timeScale() > 0 && !settings_.isOpen());
    // Releases held back from the last frame reach the screen's UI now.
    for (const SDL_Event& up : std::exchange(heldBack_, {})) ui_.processEvent(up);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (settings_.isOpen()) settingsEvent(e);
        else handle(e, size);
    }
    downThisFrame_.clear();
    if (scene_.takeSettingsRequest() && !settings_.isOpen()) settings_.open();
    if (settingsShown_ != settings_.isOpen()) {
        settingsShown_ = settings_.isOpen();
        releaseKeys();
    }
    input_.runHandlers(engine_, scene_.controls().pressControl);
    for (InputRequest r : input_.takeRequests()) {
        if (r == InputRequest::ChangeCamera) changeCamera(size);
        else if (r == InputRequest::Settings) pressFor(keys_.settings, size);
        else if (help) help = false;
        else pressFor(keys_.pause, size);
    }
}

void WindowControls::settingsEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) running = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
    if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) input_.handle(e, 0, 0);
    if (settings_.handle(e)) return;
    // A key let go in the frame it went down (a quick tap) reaches the UI in the next frame, so
    // that its frame sees the press.
    if (e.type == SDL_KEYDOWN) downThisFrame_.insert(e.key.keysym.scancode);
    if (e.type == SDL_KEYUP && downThisFrame_.count(e.key.keysym.scancode)) {
        heldBack_.push_back(e);
        return;
    }
    ui_.processEvent(e);
    if (e.type == SDL_KEYDOWN && !e.key.repeat && fullscreenKey(e.key)) settings_.toggle("FullScreen");
}

void WindowControls::handle(const SDL_Event& e, const SdlWindow::Size& size) {
    ui_.processEvent(e);
    if (e.type == SDL_QUIT) running = false;
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            focused = false;
            // A game in play pauses through its pause button, if one is shown; elsewhere time stands.
            pressFor(keys_.focusLoss, size);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focused = true;
        }
    }
    SDL_Event scaled = e;
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        scaled.button.x = static_cast<int>(e.button.x * size.px);
        scaled.button.y = static_cast<int>(e.button.y * size.py);
    }
    const bool onControl = input_.handle(scaled, size.w, size.h);
    if (e.type == SDL_KEYDOWN && !e.key.repeat) key(e.key, size);
    if (onControl) return;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        UIButton* b = ui::buttonAt(engine_, scaled.button.x, scaled.button.y, float(size.w), float(size.h));
        pressedButton = b ? b->gameObject().id() : 0;
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        // A click lands when it is let go over the button it began on.
        UIButton* b = ui::buttonAt(engine_, scaled.button.x, scaled.button.y, float(size.w), float(size.h));
        if (b && b->gameObject().id() == pressedButton && !adShown()) b->press();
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
        outline = !outline;
        engine_.setGizmosEnabled(outline);
    } else if (k == SDLK_ESCAPE) {
        const auto& ops = keys_.escape;
        if (help) help = false;
        else if (!pressFor(ops, size) && !scene_.inPlay() && ui::buttonsRunning(engine_, ops).empty() && !adShown())
            running = false;  // the menu's first page, the only one without a way back
    }
}

}  // namespace bc

#include "frontends/window/window_view.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>

#include "engine/render/ui_layout.h"
#include "frontends/window/bound_actions.h"
#include "frontends/window/progress_bar.h"
#include "platform/presentation.h"

namespace bc {

float WindowView::scale() const {
    // The player's scale over the quality's, no smaller than the player may choose alone.
    return std::max(sceneScale * renderer.preset().sceneScale, 0.5f);
}

void WindowView::prepare(const Engine& engine, const SdlWindow::Size& s, std::optional<float> work, bool shadows) {
    if (work) return;
    const ScaledFrame::Size drawn = ScaledFrame::sizeFor(s.w, s.h, scale());
    renderer.prepare(engine, drawn.w, drawn.h);
    if (shadows) renderer.castShadows(engine, drawn.w, drawn.h);
}

void WindowView::submit(const Engine& engine, const WindowControls& controls, const SdlWindow::Size& s,
                        std::optional<float> work) {
    const unsigned window = presenter.begin(s.w, s.h);
    if (work) {
        // The scene has not started: its cameras stand where the file put them.
        glClearColor(0.05f, 0.06f, 0.09f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        withScene = false;
        ui.begin();
        drawProgressBar(engine.sceneLoadPending() ? "Loading..." : "Preparing the streets...", *work, s.w, s.h);
        ui.layOut();
        return;
    }
    const ScaledFrame::Size drawn = frame.begin(window, s.w, s.h, scale());
    renderer.send(engine, drawn.w, drawn.h, controls.outline);
    withScene = true;
    // The drawing starts now, on the renderer's own threads, instead of when the frame is shown.
    glFlush();
    ui.begin();
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    const UIButton* hovered = ui::buttonAt(engine, mx * s.px, my * s.py, float(s.w), float(s.h));
    ui.drawScene(engine, s.w, s.h, controls.focusShown ? 0 : hovered ? hovered->gameObject().id() : 0, controls.pressedButton,
                 controls.shownFocus());
    if (const Dashboard* d = scene.dashboard()) ui.drawDashboard(*d, s.w, s.h);
    ui.drawOnScreenControls(engine, input, s.w, s.h);
    ui.drawAds(ads.screen(), s.w, s.h);
    if (controls.quitPrompt.open) ui.drawQuitPrompt(controls.quitPrompt, s.w, s.h);
    if (controls.help) {
        std::vector<HelpRow> rows = bindingHelpRows(input.table(), input.bound());
        rows.insert(rows.end(), scene.controls().help.begin(), scene.controls().help.end());
        ui.drawHelp(rows, scene.controls().onScreen, s.w, s.h);
    }
    else if (!controls.focused && !scene.inPlay()) ui.drawNotice("Paused", s.w, s.h);
    settings.draw(s.w, s.h, controls.padLastUsed);
    ui.layOut();
}

void WindowView::present(const SdlWindow::Size& s) {
    if (withScene) {
        renderer.finish();
        frame.end(presenter.target(), s.w, s.h);
    } else glBindFramebuffer(GL_FRAMEBUFFER, presenter.target());  // the next frame's shadows may have been drawn since
    ui.drawLaidOut();
}

}  // namespace bc

#pragma once
// The screen's 2D layer with Dear ImGui: the scene's panels, texts and buttons, the dashboard,
// the on-screen controls, the simulated ads, the help screen and notices.
#include <SDL.h>

#include <array>
#include <span>
#include <string>

#include "engine/ads/simulated_ads.h"
#include "frontends/window/quit_prompt.h"
#include "frontends/window/hud_draw.h"
#include "frontends/window/sdl_input.h"
#include "frontends/window/text_fit.h"
#include "frontends/window/ui_font.h"
#include "platform/engine.h"
#include "platform/front_end.h"

namespace bc {

class UiLayer {
public:
    UiLayer(SDL_Window* window, void* glContext);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    void processEvent(const SDL_Event& e);
    // The controller's buttons as the UI is to see them (one press a frame), over the controller's
    // state at the frame's start, which misses a tap between two frames; none for that state.
    void holdPadButtons(const std::array<bool, SDL_CONTROLLER_BUTTON_MAX>* held) { padHeld_ = held; }
    void begin();
    // `focused`: the button keys and pads are on, drawn ringed; 0 for none.
    void drawScene(const Engine& engine, int w, int h, ObjectId hovered, ObjectId pressed, ObjectId focused);
    void drawDashboard(const Dashboard& d, int w, int h);
    void drawOnScreenControls(const Engine& engine, const SdlInput& input, int w, int h);
    void drawAds(const AdScreenState& ads, int w, int h);
    // The game's rows, then the window's own keys; on-screen controls named by their labels.
    void drawHelp(std::span<const HelpRow> rows, std::span<const TouchControl> onScreen, int w, int h);
    void drawNotice(const std::string& text, int w, int h);
    void drawQuitPrompt(const QuitPrompt& prompt, int w, int h);
    // A line in a band near the top, leaving the scene in view.
    void drawCaption(const std::string& text, int w, int h);
    // Lays the frame's UI out (no drawing yet), then draws it; end() does both at once.
    void layOut();
    void drawLaidOut();
    void end() {
        layOut();
        drawLaidOut();
    }
    // Every text at this many times its size (the player's text size).
    void setTextScale(float scale) { textScale_ = scale; }

private:
    void text(const std::string& s, float x, float y, float size, unsigned color, bool centred, float wrap = 0);
    float textScale_ = 1;
    // Lines fitted to a box, each centred across it; the block centred in it, or along its top.
    void drawFitted(const FittedText& t, const ui::Rect& box, bool top, unsigned color);
    void drawLines(const std::vector<std::string>& lines, float x, float y, float size, unsigned color, bool centred);
    UiFont font_;
    HudDraw hud_;
    const std::array<bool, SDL_CONTROLLER_BUTTON_MAX>* padHeld_ = nullptr;
};

}  // namespace bc

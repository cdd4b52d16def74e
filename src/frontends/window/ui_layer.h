#pragma once
// The screen's 2D layer with Dear ImGui: the scene's panels, texts and buttons, the dashboard,
// the on-screen controls, the simulated ads, the help screen and notices.
#include <SDL.h>

#include <span>
#include <string>

#include "engine/ads/simulated_ads.h"
#include "frontends/window/sdl_input.h"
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
    void begin();
    void drawScene(const Engine& engine, int w, int h, ObjectId hovered, ObjectId pressed);
    void drawDashboard(const Dashboard& d, int w, int h);
    void drawOnScreenControls(const Engine& engine, const SdlInput& input, int w, int h);
    void drawAds(const AdScreenState& ads, int w, int h);
    // The game's rows, then the window's own keys; on-screen controls named by their labels.
    void drawHelp(std::span<const HelpRow> rows, std::span<const TouchControl> onScreen, int w, int h);
    void drawNotice(const std::string& text, int w, int h);
    void end();
    // Every text at this many times its size (the player's text size).
    void setTextScale(float scale) { textScale_ = scale; }

private:
    void text(const std::string& s, float x, float y, float size, unsigned color, bool centred, float wrap = 0);
    void* font_ = nullptr;  // ImFont*
    float textScale_ = 1;
};

}  // namespace bc

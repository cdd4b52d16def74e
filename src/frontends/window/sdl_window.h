#pragma once
// The window and its OpenGL 3.3 core context; SDL is shut down with it.
#include <SDL.h>

#include <memory>

#include "frontends/window/shader_warmup.h"
#include "frontends/window/window_presenter.h"

namespace bc {

struct WindowOptions;

class SdlWindow {
public:
    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    // Opens the window as `options` ask; says what went wrong on standard error and returns
    // false when it cannot (no display, no OpenGL 3.3).
    bool open(const WindowOptions& options);
    // Desktop full screen: the window takes the whole screen at the screen's own size.
    void setFullscreen(bool on);
    bool fullscreen() const;

    // The drawable's size in pixels, and how many pixels a window unit (mouse, fingers) is.
    struct Size {
        int w = 0, h = 0;
        float px = 1, py = 1;
    };
    Size size() const;

    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<WindowPresenter> frames;  // where each frame is drawn and how it is shown
    std::unique_ptr<ShaderWarmup> shaders;    // builds the scene's programs ahead of the ride

private:
    bool sdlUp_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};  // where the window was before full screen
};

}  // namespace bc

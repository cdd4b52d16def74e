#include "frontends/window/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "frontends/window/window_runner.h"

namespace bc {

SdlWindow::~SdlWindow() {
    shaders.reset();
    frames.reset();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (sdlUp_) SDL_Quit();
}

bool SdlWindow::open(const WindowOptions& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bikechase: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    sdlUp_ = true;
    // Without a display SDL falls back to drivers nobody can see; say so instead of running
    // an invisible game, unless those drivers were asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    if ((chosen == "offscreen" || chosen == "dummy" || chosen == "evdev") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr,
                     "bikechase: no display to open a window on (neither X11 nor Wayland).\n"
                     "Play headless instead: bikechase sim --level 1 --autopilot --until outcome\n"
                     "(see bikechase sim --help for input scripts and traces).\n");
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Full screen, when asked, once the window is there (setFullscreen).
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window) {
        std::fprintf(stderr, "bikechase: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    gl = SDL_GL_CreateContext(window);
    if (!gl) {
        std::fprintf(stderr, "bikechase: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, gl);
    frames = std::make_unique<WindowPresenter>(window, gl);
    frames->setSwapInterval(o.vsync ? 1 : 0);
    shaders = std::make_unique<ShaderWarmup>(window, gl, ShaderWarmup::workersFor(std::thread::hardware_concurrency()));
    SDL_DisableScreenSaver();
    return true;
}

bool SdlWindow::fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void SdlWindow::setFullscreen(bool on) {
    if (on == fullscreen()) return;
    if (on) {
        // Without a window manager nobody resizes the window for full screen, yet SDL reports
        // the screen's size: the frame would be drawn at the screen's size into the window and
        // cropped. Covering the screen first makes the window that size either way.
        SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) == 0) {
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        if (windowed_.w > 0) {
            SDL_SetWindowSize(window, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
        }
    }
}

SdlWindow::Size SdlWindow::size() const {
    Size s;
    SDL_GL_GetDrawableSize(window, &s.w, &s.h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // Mouse and finger positions come in window units; the drawable may be larger.
    s.px = ww > 0 ? float(s.w) / ww : 1.0f;
    s.py = wh > 0 ? float(s.h) / wh : 1.0f;
    return s;
}

}  // namespace bc

#pragma once
// A private Xvfb display with SDL's video on it and the software renderer asked for OpenGL 3.3
// core, for the tests that draw.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "window/xvfb_display.h"

namespace bc::test {

inline ::testing::AssertionResult startGlDisplay(XvfbDisplay& display) {
    std::string why;
    if (!display.start(why)) return ::testing::AssertionFailure() << why;
    ::setenv("DISPLAY", display.display().c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return ::testing::AssertionFailure() << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return ::testing::AssertionSuccess();
}

}  // namespace bc::test

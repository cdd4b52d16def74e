#pragma once
// SDL events as a keyboard and a game controller send them, for the window's input tests.
#include <SDL.h>

namespace bc::test {

inline SDL_Event padButton(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// A stick or trigger at `v` of its throw, -1 .. 1.
inline SDL_Event stick(SDL_GameControllerAxis a, float v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(v * 32767);
    return e;
}

// A key by its place; `printed` is what the layout prints on it.
inline SDL_Event keyAt(Uint32 type, SDL_Scancode place, SDL_Keycode printed = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = place;
    e.key.keysym.sym = printed;
    return e;
}

}  // namespace bc::test

#pragma once
// A controller input of the bindings table: a button by name, or one half of an axis
// ("+righttrigger", "-leftx").
#include <SDL.h>

#include <string>
#include <string_view>

namespace bc {

struct PadInput {
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
    float sign = 0;  // of the axis half

    bool none() const { return button == SDL_CONTROLLER_BUTTON_INVALID && axis == SDL_CONTROLLER_AXIS_INVALID; }
    // How far its axis half is pushed on `pad`, 0 .. 1, a stick's dead zone as 0; 0 for a button,
    // whose presses come as events.
    float axisValue(SDL_GameController* pad) const;
    bool operator==(const PadInput&) const = default;
};

// Empty text is no input. Throws std::invalid_argument naming the text when it names no
// controller button or signed axis.
PadInput parsePadInput(std::string_view text);
std::string padInputText(const PadInput& p);
// For people, one naming for every controller input wherever it is shown: "A", "D-pad up",
// "Left shoulder", "Left stick left", "Left stick press", "Right trigger"; "" for none.
std::string padInputLabel(const PadInput& p);
std::string padButtonLabel(SDL_GameControllerButton b);

}  // namespace bc

#pragma once
// A game controller made in software, worked by the lines another program appends to a file:
// the window's end-to-end tests ride with a pad on machines that have none. It goes through
// the same controller events as a real one.
//   "<button> down", "<button> up"   buttons by their common names: a, b, start, dpdown, ...
//   "<axis> <value>"                 axes: leftx, lefty, righttrigger, ...; value -1 .. 1
#include <SDL.h>

#include <cstdio>
#include <string>

namespace bc {

class VirtualPad {
public:
    // Attaches the controller and follows `file` (it need not exist yet). Throws
    // std::runtime_error when the controller cannot be attached.
    explicit VirtualPad(std::string file);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Applies the whole lines appended since the last call, each part's first change only (the
    // rest in later frames); warns of lines it cannot read.
    void poll();

private:
    void apply(const std::string& line);

    std::string file_;
    long offset_ = 0;
    std::string partial_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace bc

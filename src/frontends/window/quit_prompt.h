#pragma once
// The question the window asks before it quits from the menu: two choices, "stay" chosen at
// first, so that a stray key never ends the game.
#include "engine/render/ui_layout.h"
#include "frontends/window/menu_input.h"

namespace bc {

struct QuitPrompt {
    enum Choice { Quit = 0, Stay = 1 };
    enum class Outcome { Open, Closed, Quit };

    bool open = false;
    int choice = Stay;

    void ask() {
        open = true;
        choice = Stay;
    }
    // A key's or pad's command: any move swaps the choice, a press takes it, back stays.
    Outcome command(MenuCommand c);
    // A click: on a choice it takes it; elsewhere it does nothing.
    Outcome click(float px, float py, float screenW, float screenH);

    // Where the question and its two choices sit.
    static ui::Rect box(float screenW, float screenH);
    static ui::Rect choiceRect(int choice, float screenW, float screenH);
};

}  // namespace bc

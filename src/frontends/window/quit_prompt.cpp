/*
 * Answers the quit question from commands and clicks; a click on a choice selects it and goes
 * through the same Press as a key, so both close the prompt in one place.
 */
#include "frontends/window/quit_prompt.h"

namespace bc {

QuitPrompt::Outcome QuitPrompt::command(MenuCommand c) {
    // Without an open question a command changes nothing, and cannot quit.
    if (!open) return Outcome::Closed;
    switch (c) {
        case MenuCommand::Press:
            open = false;
            return choice == Quit ? Outcome::Quit : Outcome::Closed;
        case MenuCommand::Back:
            open = false;
            return Outcome::Closed;
        default:
            // With two choices, a move in any direction lands on the other one.
            choice = choice == Quit ? Stay : Quit;
            return Outcome::Open;
    }
}

QuitPrompt::Outcome QuitPrompt::click(float px, float py, float w, float h) {
    if (!open) return Outcome::Closed;
    for (int c : {Quit, Stay})
        if (choiceRect(c, w, h).contains(px, py)) {
            choice = c;
            return command(MenuCommand::Press);
        }
    return Outcome::Open;
}

ui::Rect QuitPrompt::box(float w, float h) { return ui::place("center", 0, 0, 520, 240, w, h); }

ui::Rect QuitPrompt::choiceRect(int choice, float w, float h) {
    return ui::place("center", choice == Quit ? -120.0f : 120.0f, 50, 200, 64, w, h);
}

}  // namespace bc

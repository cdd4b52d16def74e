#pragma once
// Moving a focus between a scene's buttons without a pointer: which buttons keys and pads reach,
// where an arrow takes the focus, and which button stands for "back".
#include <vector>

#include "engine/render/ui_layout.h"

namespace bc::ui {

enum class Direction { Up, Down, Left, Right };

// The buttons the focus moves between: the shown, interactable buttons of the front-most panel
// that has any, each one that a click on its centre would reach. Buttons outside every panel
// count as one more panel, behind all others. In scene order.
std::vector<UIButton*> focusableButtons(const Engine& engine, float screenW, float screenH);

// The button nearest to `from` that lies towards `d`: the gap across the direction weighs more
// than the distance along it, and buttons whose gap is less than that distance come before all
// others; null when none lies ahead.
UIButton* neighbour(const std::vector<UIButton*>& buttons, const UIButton& from, Direction d, float screenW, float screenH);

// The first of the buttons marked as the way back, or null.
UIButton* cancelButton(const std::vector<UIButton*>& buttons);

// What going back presses: the front panel's way back, or else the first button running one of
// `fallbackOps` that a click would reach; null when there is neither.
UIButton* wayBack(const Engine& engine, const std::vector<std::string>& fallbackOps, float screenW, float screenH);

}  // namespace bc::ui

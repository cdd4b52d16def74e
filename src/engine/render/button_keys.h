#pragma once
// Keys that stand for on-screen buttons of the scene. A key does exactly what a click on the
// button would, and nothing while no such button is shown and can be clicked: a game-over
// panel that hides the pause button leaves the pause key without effect.
#include <string>
#include <vector>

namespace bc::ui {

// P and a pad's Start: the pause button, or the pause panel's resume button.
inline const std::vector<std::string> kPauseKeyOps{"onPause", "onResume"};
// Esc: as P, or a menu page's back button.
inline const std::vector<std::string> kEscapeKeyOps{"onPause", "onResume", "BackBtn"};
// The window losing focus pauses only.
inline const std::vector<std::string> kFocusLossOps{"onPause"};

}  // namespace bc::ui

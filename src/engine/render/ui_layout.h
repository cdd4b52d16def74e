#pragma once
// Where the UI elements of a scene go on a screen of any size, and which of them a click hits.
// The rules are those of UIElement (platform/presentation.h): a 1280 x 720 reference layout,
// the centre's offset from an anchor towards the middle, sizes scaled by min(w / 1280, h / 720).
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/presentation.h"

namespace bc::ui {

inline constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, y down
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

float scaleFor(float screenW, float screenH);

// A rectangle of `width` x `height` reference units whose centre is (x, y) from the anchor,
// towards the middle of the screen.
Rect place(const std::string& anchor, float x, float y, float width, float height, float screenW, float screenH);

// An element's layer, raised to the highest of its parents' so that children draw over them.
int effectiveLayer(const UIElement& e);
// Throws std::invalid_argument naming the object when the anchor is not one of the nine
// points or "stretch".
Rect layout(const UIElement& e, float screenW, float screenH);

// The elements a player sees, back to front: active and enabled, in ascending layer (a child's
// counting as at least its parent's), and in scene order within a layer.
std::vector<UIElement*> visibleElements(const Engine& engine);

// The front-most interactable button under the point, or null.
UIButton* buttonAt(const Engine& engine, float px, float py, float screenW, float screenH);

// The shown buttons whose click runs one of `ops`, front-most first.
std::vector<UIButton*> buttonsRunning(const Engine& engine, const std::vector<std::string>& ops);
// The first of those that a click on its centre would reach (interactable, not covered);
// null when there is none.
UIButton* clickableButtonFor(const Engine& engine, const std::vector<std::string>& ops, float screenW, float screenH);

}  // namespace bc::ui
